import { useStore } from 'zustand'
import { createStore, type StoreApi } from 'zustand/vanilla'
import { resolveApiBaseUrl } from './apiBaseUrl'
import { AccountApiClient } from './apiClient'
import { describeAuthError } from './apiError'
import type {
  AuthResponse,
  CustomOpening,
  CustomOpeningDraft,
  Favorite,
  FavoriteTarget,
  FavoriteVariation,
  FavoriteVariationTarget,
  ProfilePatch,
  User,
} from './records'
import { readResetToken } from './resetToken'
import { pageAuthStorage, type AuthStorage } from './sessionStorage'
import { holdAnswer, showHeld, starRuns } from './starRuns'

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

export interface AuthStoreSetup {
  /** The account service's base URL; the build's own by default. */
  baseUrl?: string
  storage?: AuthStorage
  /** The page address's query string, where a password-reset link leaves its token. */
  launchQuery?: () => string
}

const optimisticFavoriteId = (openingId: number) => `optimistic-${openingId}`
const optimisticVariationId = (variationId: number) => `optimistic-var-${variationId}`
const now = () => new Date().toISOString()
const isOpening = (openingId: number) => (entry: Favorite) => entry.openingId === openingId
const isVariation = (variationId: number) => (entry: FavoriteVariation) => entry.variationId === variationId
const without = <E>(list: readonly E[], isStar: (entry: E) => boolean) => list.filter((entry) => !isStar(entry))
/** A refused change leaves the service as it was, and so what its star holds. */
const refused = () => {}

/** The session, the synchronised lists and the state of the account dialogs. */
export function createAuthStore(setup: AuthStoreSetup = {}): StoreApi<AuthStore> {
  const baseUrl = setup.baseUrl ?? resolveApiBaseUrl()
  const storage = setup.storage ?? pageAuthStorage()
  const launchQuery = setup.launchQuery ?? (() => globalThis.location?.search ?? '')

  return createStore<AuthStore>()((set, get) => {
    const client = new AccountApiClient(baseUrl, {
      getAccessToken: () => get().accessToken,
      getRefreshToken: () => get().refreshToken,
      onTokensRefreshed(pair) {
        // A renewal that lands after a sign-out must not bring the session back.
        if (get().refreshToken === null) return
        set({ accessToken: pair.accessToken, refreshToken: pair.refreshToken })
        void storage.writeRefreshToken(pair.refreshToken)
      },
    })

    /**
     * Counts the sessions that the user began or ended (a sign-in, a sign-out). The start-up
     * restore remembers the count it began with and stands down once it has changed, so that
     * neither its late success nor its late failure touches a session the user made meanwhile.
     */
    let userSessionChanges = 0
    let restoring: Promise<void> | null = null

    async function signIn(user: User, accessToken: string, refreshToken: string) {
      set({ status: 'authenticated', user, accessToken, refreshToken, authError: null })
      await storage.writeRefreshToken(refreshToken)
      await storage.writeUser(user)
    }

    async function signOutLocal() {
      await storage.clearSession()
      openingStars.endSession()
      variationStars.endSession()
      set({
        status: 'anonymous',
        user: null,
        accessToken: null,
        refreshToken: null,
        favorites: [],
        favoriteVariations: [],
        customOpenings: [],
      })
    }

    /** A dialog's request: busy while it runs, its failure described in `authError`. */
    async function dialogAction(request: () => Promise<void>): Promise<boolean> {
      set({ authBusy: true, authError: null })
      try {
        await request()
        return true
      } catch (error) {
        set({ authError: describeAuthError(error) })
        return false
      } finally {
        set({ authBusy: false })
      }
    }

    async function signInWith(reply: Promise<AuthResponse>) {
      const { user, accessToken, refreshToken } = await reply
      userSessionChanges++
      await signIn(user, accessToken, refreshToken)
      set({ authModalMode: null })
      void get().loadFavorites()
      void get().loadFavoriteVariations()
    }

    const signedIn = () => get().status === 'authenticated'
    const openingStars = starRuns<Favorite>((entry) => entry.openingId)
    const variationStars = starRuns<FavoriteVariation>((entry) => entry.variationId)
    const userId = () => get().user?.id ?? ''

    /** Which load brought a list, by the order the loads began in. */
    const loadedBy = new WeakMap<object, number>()
    let loadsBegun = 0

    /**
     * Replaces a list with the service's, while signed in; a failure keeps the old list. The
     * reply lands only over the list the load began with, or over one an older load brought: a
     * change the user made meanwhile is newer than the reply, and so is a younger load's reply.
     */
    async function loadList<K extends 'favorites' | 'favoriteVariations' | 'customOpenings'>(
      key: K,
      load: () => Promise<AuthStoreFields[K]>,
    ) {
      if (!signedIn()) return
      const began = get()[key]
      const order = ++loadsBegun
      try {
        const list = await load()
        const shown = get()[key]
        const landsOver = shown === began || (loadedBy.get(shown) ?? Infinity) < order
        if (!landsOver) return
        loadedBy.set(list, order)
        set({ [key]: list } as Pick<AuthStoreFields, K>)
      } catch {
        // a background load keeps what the page shows
      }
    }

    async function restore() {
      const resetToken = readResetToken(launchQuery())
      if (resetToken) set({ pendingResetToken: resetToken, authModalMode: 'reset' })

      const began = userSessionChanges
      const current = () => userSessionChanges === began
      const storedUser = await storage.readUser()
      if (storedUser && current()) set({ user: storedUser })
      const storedToken = await storage.readRefreshToken()
      if (!current()) return
      if (!storedToken) {
        set({ status: 'anonymous', refreshToken: null })
        return
      }
      try {
        const pair = await client.refresh({ refreshToken: storedToken })
        if (!current()) return
        set({ accessToken: pair.accessToken, refreshToken: pair.refreshToken })
        await storage.writeRefreshToken(pair.refreshToken)
        const user = await client.me()
        if (!current()) return
        const { accessToken, refreshToken } = get()
        await signIn(user, accessToken ?? pair.accessToken, refreshToken ?? pair.refreshToken)
      } catch {
        if (current()) await signOutLocal()
        return
      }
      if (!current()) return
      try {
        const favorites = await client.getFavorites()
        if (current()) set({ favorites })
      } catch {
        // the restore goes on without them
      }
      if (current()) void get().loadFavoriteVariations()
    }

    const actions: AuthStoreActions = {
      openAuthModal: (mode) => set({ authModalMode: mode, authError: null }),
      closeAuthModal: () => set({ authModalMode: null }),

      openProfile() {
        set({ profileOpen: true })
        void get().loadFavorites()
        void get().loadFavoriteVariations()
        void get().loadCustomOpenings()
      },
      closeProfile: () => set({ profileOpen: false }),

      // Once per page: a second restore would spend the stored refresh token again, and the
      // service ends a session whose refresh token comes back (strict mode runs effects twice).
      initAuth: () => (restoring ??= restore()),

      register: (email, password, displayName) =>
        dialogAction(() => signInWith(client.register({ email, password, displayName }))),
      login: (email, password) => dialogAction(() => signInWith(client.login({ email, password }))),

      async logout() {
        const { refreshToken } = get()
        if (refreshToken) await client.logout({ refreshToken }).catch(() => {})
        userSessionChanges++
        await signOutLocal()
        set({ authModalMode: null, authError: null })
      },

      forgotPassword: (email) => dialogAction(() => client.forgotPassword({ email })),
      resetPassword: (token, password) =>
        dialogAction(async () => {
          await client.resetPassword({ token, password })
          set({ pendingResetToken: null })
        }),

      async updateProfile(patch) {
        if (!signedIn()) return false
        return dialogAction(async () => {
          const user = await client.updateMe(patch)
          set({ user })
          await storage.writeUser(user)
        })
      },

      loadFavorites: () => loadList('favorites', () => client.getFavorites()),
      loadFavoriteVariations: () => loadList('favoriteVariations', () => client.getFavoriteVariations()),
      loadCustomOpenings: () => loadList('customOpenings', () => client.getCustomOpenings()),

      async toggleFavorite(target) {
        if (!signedIn()) return
        const { openingId } = target
        const { favorites } = get()
        const isStar = isOpening(openingId)
        const turn = openingStars.join(openingId, favorites)
        const adding = !favorites.some(isStar)
        set({ favorites: adding ? [...favorites, optimisticFavorite(target, userId())] : without(favorites, isStar) })
        if (await turn.ready) {
          const change = adding ? client.addFavorite(target) : client.removeFavorite(openingId).then(() => null)
          await change.then((entry) => holdAnswer(turn.star, entry), refused)
        }
        if (turn.done()) set({ favorites: showHeld(get().favorites, isStar, turn.star) })
      },

      async toggleFavoriteVariation(target) {
        if (!signedIn()) return
        const { openingId, variationId } = target
        const { favorites, favoriteVariations } = get()
        const isStar = isVariation(variationId)
        const variation = variationStars.join(variationId, favoriteVariations)
        if (favoriteVariations.some(isStar)) {
          set({ favoriteVariations: without(favoriteVariations, isStar) })
          if (await variation.ready) {
            await client.removeFavoriteVariation(variationId).then(() => holdAnswer(variation.star, null), refused)
          }
          if (variation.done()) set({ favoriteVariations: showHeld(get().favoriteVariations, isStar, variation.star) })
          return
        }
        // The service stars the opening with its variation when it holds no such favourite, so
        // the add is a change of the opening's star as well and waits for that star's changes.
        const isOpeningStar = isOpening(openingId)
        const opening = openingStars.join(openingId, favorites)
        const openingStandIn = optimisticFavorite(target, userId())
        set({
          favoriteVariations: [...favoriteVariations, optimisticFavoriteVariation(target, userId())],
          ...(!favorites.some(isOpeningStar) && { favorites: [...favorites, openingStandIn] }),
        })
        let added = false
        if ((await Promise.all([variation.ready, opening.ready])).every(Boolean)) {
          await client.addFavoriteVariation(target).then((entry) => {
            holdAnswer(variation.star, entry)
            added = true
          }, refused)
        }
        // The service's own entry for the opening comes with a reload; until then the stand-in.
        const openingStarredNow = added && opening.star.held === null
        if (openingStarredNow) holdAnswer(opening.star, openingStandIn)
        if (variation.done()) set({ favoriteVariations: showHeld(get().favoriteVariations, isStar, variation.star) })
        if (!opening.done()) return
        if (openingStarredNow) await get().loadFavorites()
        else set({ favorites: showHeld(get().favorites, isOpeningStar, opening.star) })
      },

      async createCustomOpening(data) {
        if (!signedIn()) return false
        return dialogAction(async () => {
          const created = await client.createCustomOpening(data)
          set({ customOpenings: [...get().customOpenings, created] })
        })
      },

      async deleteCustomOpening(id) {
        if (!signedIn()) return
        const before = get().customOpenings
        set({ customOpenings: before.filter((entry) => entry.id !== id) })
        await client.deleteCustomOpening(id).catch(() => set({ customOpenings: before }))
      },
    }

    return { ...guestFields, ...actions }
  })
}

function optimisticFavorite({ openingId, openingName, eco }: FavoriteTarget, userId: string): Favorite {
  return { id: optimisticFavoriteId(openingId), userId, openingId, openingName, eco, createdAt: now() }
}

function optimisticFavoriteVariation(target: FavoriteVariationTarget, userId: string): FavoriteVariation {
  const { openingId, variationId, openingName, variationName, eco } = target
  return {
    id: optimisticVariationId(variationId),
    userId,
    openingId,
    variationId,
    openingName,
    variationName,
    eco,
    createdAt: now(),
  }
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
