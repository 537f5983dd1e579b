import { useStore } from 'zustand'
import { createStore, type StoreApi } from 'zustand/vanilla'
import { resolveApiBaseUrl } from './apiBaseUrl'
import { authStoreKit } from './authStoreKit'
import { dialogSlice, initialDialogFields, type DialogActions, type DialogFields } from './dialogSlice'
import { pageAuthStorage, type AuthStorage } from './sessionStorage'
import { initialSessionFields, sessionSlice, type SessionActions, type SessionFields } from './sessionSlice'
import {
  initialSyncedListFields,
  syncedListsSlice,
  type SyncedListActions,
  type SyncedListFields,
} from './syncedListsSlice'

export type { AuthModalMode } from './dialogSlice'
export type { AuthStatus } from './sessionSlice'

export type AuthStoreFields = SessionFields & SyncedListFields & DialogFields
export type AuthStoreActions = DialogActions & SessionActions & SyncedListActions
export type AuthStore = AuthStoreFields & AuthStoreActions

/** A guest: nobody signed in, no lists, no dialog open. */
export const guestFields: AuthStoreFields = { ...initialSessionFields, ...initialSyncedListFields, ...initialDialogFields }

export interface AuthStoreSetup {
  /** The account service's base URL; the build's own by default. */
  baseUrl?: string
  storage?: AuthStorage
  /** The page address's query string, where a password-reset link leaves its token. */
  launchQuery?: () => string
}

/**
 * The account store, one store of three slices: the session, the three lists kept on the account
 * service, and the state of the account dialogs. Each slice writes its own fields only and
 * changes the others' through what they give it.
 */
export function createAuthStore(setup: AuthStoreSetup = {}): StoreApi<AuthStore> {
  const baseUrl = setup.baseUrl ?? resolveApiBaseUrl()
  const storage = setup.storage ?? pageAuthStorage()
  const launchQuery = setup.launchQuery ?? (() => globalThis.location?.search ?? '')

  return createStore<AuthStore>()((set, get) => {
    const { kit, nextSession } = authStoreKit(set, get, baseUrl, storage, {
      onTokensRefreshed: (pair, replaced) => session.renewals.onTokensRefreshed(pair, replaced),
      onRefreshRefused: (refused) => session.renewals.onRefreshRefused(refused),
    })
    const dialogs = dialogSlice(kit)
    const lists = syncedListsSlice(kit, { dialogAction: dialogs.changes.dialogAction })
    const session = sessionSlice(kit, {
      dialogs: dialogs.changes,
      endListSession: lists.endSession,
      nextSession,
      launchQuery,
    })
    return { ...session.slice, ...lists.slice, ...dialogs.slice }
  })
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
