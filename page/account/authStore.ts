import { useStore } from 'zustand'
import { createStore, type StoreApi } from 'zustand/vanilla'
import type {
  CustomOpening,
  CustomOpeningDraft,
  Favorite,
  FavoriteTarget,
  FavoriteVariation,
  FavoriteVariationTarget,
  ProfilePatch,
  User,
} from './records'

export type AuthStatus = 'anonymous' | 'authenticated'
export type AuthModalMode = 'login' | 'register' | 'forgot' | 'reset'

export interface AuthStoreFields {
  status: AuthStatus
  /** During the start-up restore it may hold the stored record while `status` is "anonymous". */
  user: User | null
  /** Held in memory only. */
  accessToken: string | null
  refreshToken: string | null
  favorites: readonly Favorite[]
  favoriteVariations: readonly FavoriteVariation[]
  customOpenings: readonly CustomOpening[]
  authError: string | null
  authBusy: boolean
  pendingResetToken: string | null
  authModalMode: AuthModalMode | null
  profileOpen: boolean
}

export interface AuthStoreActions {
  openAuthModal(mode: AuthModalMode): void
  closeAuthModal(): void
  openProfile(): void
  closeProfile(): void
  initAuth(): Promise<void>
  register(email: string, password: string, displayName: string): Promise<boolean>
  login(email: string, password: string): Promise<boolean>
  logout(): Promise<void>
  forgotPassword(email: string): Promise<boolean>
  resetPassword(token: string, password: string): Promise<boolean>
  updateProfile(patch: ProfilePatch): Promise<boolean>
  loadFavorites(): Promise<void>
  loadFavoriteVariations(): Promise<void>
  loadCustomOpenings(): Promise<void>
  toggleFavorite(target: FavoriteTarget): Promise<void>
  toggleFavoriteVariation(target: FavoriteVariationTarget): Promise<void>
  createCustomOpening(data: CustomOpeningDraft): Promise<boolean>
  deleteCustomOpening(id: string): Promise<void>
}

export type AuthStore = AuthStoreFields & AuthStoreActions

/** A guest: nobody signed in, no lists, no dialog open. */
export const guestFields: AuthStoreFields = {
  status: 'anonymous',
  user: null,
  accessToken: null,
  refreshToken: null,
  favorites: [],
  favoriteVariations: [],
  customOpenings: [],
  authError: null,
  authBusy: false,
  pendingResetToken: null,
  authModalMode: null,
  profileOpen: false,
}

/** The session, the synchronised lists and the state of the account dialogs. */
export function createAuthStore(): StoreApi<AuthStore> {
  return createStore<AuthStore>()((set) => ({
    ...guestFields,
    openAuthModal: (mode) => set({ authModalMode: mode, authError: null }),
    closeAuthModal: () => set({ authModalMode: null }),
    openProfile: () => set({ profileOpen: true }),
    closeProfile: () => set({ profileOpen: false }),
    initAuth: async () => {},
    register: async () => false,
    login: async () => false,
    logout: async () => {},
    forgotPassword: async () => false,
    resetPassword: async () => false,
    updateProfile: async () => false,
    loadFavorites: async () => {},
    loadFavoriteVariations: async () => {},
    loadCustomOpenings: async () => {},
    toggleFavorite: async () => {},
    toggleFavoriteVariation: async () => {},
    createCustomOpening: async () => false,
    deleteCustomOpening: async () => {},
  }))
}

/** The page's one account store. */
export const authStore: StoreApi<AuthStore> = createAuthStore()

/**
 * Subscribes a component to one field of the account store (or a value derived from it); code
 * outside components uses `useAuthStore.getState()` like the store itself.
 */
export const useAuthStore = Object.assign(
  <T>(selector: (state: AuthStore) => T): T => useStore(authStore, selector),
  authStore,
)
