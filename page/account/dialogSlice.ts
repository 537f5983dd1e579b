import { describeAuthError } from './apiError'
import type { AuthStoreKit } from './authStoreKit'

export type AuthModalMode = 'login' | 'register' | 'forgot' | 'reset'

export interface DialogFields {
  authError: string | null
  authBusy: boolean
  pendingResetToken: string | null
  authModalMode: AuthModalMode | null
  profileOpen: boolean
}

export interface DialogActions {
  openAuthModal(mode: AuthModalMode): void
  closeAuthModal(): void
  openProfile(): void
  closeProfile(): void
}

export const initialDialogFields: DialogFields = {
  authError: null,
  authBusy: false,
  pendingResetToken: null,
  authModalMode: null,
  profileOpen: false,
}

/** A dialog's request: busy while it runs, its failure described in `authError`; true when it succeeded. */
export type DialogAction = (request: () => Promise<void>) => Promise<boolean>

/** What the other slices change in the dialogs' state: a dialog's request, and the forms as sessions begin and end. */
export interface DialogChanges {
  readonly dialogAction: DialogAction
  /** A password-reset link opened the page: its form shows first. */
  readonly openResetForm: (token: string) => void
  /** The reset link's token has been spent. */
  readonly forgetResetToken: () => void
  /** No earlier failure is left to show. */
  readonly clearAuthError: () => void
  readonly closeAuthModal: () => void
}

/** Which account dialog is shown, and the state of the request a dialog started. */
export function dialogSlice({ get, set }: AuthStoreKit<DialogFields>) {
  const dialogAction: DialogAction = async (request) => {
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

  const slice: DialogFields & DialogActions = {
    ...initialDialogFields,
    openAuthModal: (mode) => set({ authModalMode: mode, authError: null }),
    closeAuthModal: () => set({ authModalMode: null }),
    openProfile() {
      set({ profileOpen: true })
      void get().loadFavorites()
      void get().loadFavoriteVariations()
      void get().loadCustomOpenings()
    },
    closeProfile: () => set({ profileOpen: false }),
  }
  const changes: DialogChanges = {
    dialogAction,
    openResetForm: (token) => set({ pendingResetToken: token, authModalMode: 'reset' }),
    forgetResetToken: () => set({ pendingResetToken: null }),
    clearAuthError: () => set({ authError: null }),
    closeAuthModal: slice.closeAuthModal,
  }
  return { slice, changes }
}
