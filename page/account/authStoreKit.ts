import { AccountApiClient, type AccountApiCallbacks } from './apiClient'
import type { AuthStore, AuthStoreFields } from './authStore'
import type { AuthStorage } from './sessionStorage'

/**
 * What every slice of the account store works with. A slice's kit writes only the fields that
 * slice owns (`Own`); the others' fields change through their slices' actions.
 */
export interface AuthStoreKit<Own = AuthStoreFields> {
  readonly get: () => AuthStore
  readonly set: (changes: Partial<Own>) => void
  /** The page's one client of the account service, sending the session's tokens. */
  readonly client: AccountApiClient
  readonly storage: AuthStorage
  readonly signedIn: () => boolean
  /**
   * Which session the store is in: a new number whenever a session begins or ends, never when
   * its tokens are renewed. What a session sent lands in no other.
   */
  readonly session: () => number
}

/** What the session does when the client renews its tokens or the service refuses them. */
export type RenewalEvents = Required<Pick<AccountApiCallbacks, 'onTokensRefreshed' | 'onRefreshRefused'>>

/** The kit of every slice, and how the session slice begins or ends a session. */
export function authStoreKit(
  set: AuthStoreKit['set'],
  get: AuthStoreKit['get'],
  baseUrl: string,
  storage: AuthStorage,
  renewals: RenewalEvents,
): { kit: AuthStoreKit; nextSession: () => number } {
  let session = 0
  const client = new AccountApiClient(baseUrl, {
    getAccessToken: () => get().accessToken,
    getRefreshToken: () => get().refreshToken,
    currentSession: () => session,
    ...renewals,
  })
  const kit = { get, set, client, storage, signedIn: () => get().status === 'authenticated', session: () => session }
  return { kit, nextSession: () => ++session }
}
