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
}

/** What the session does when the client renews its tokens or the service refuses them. */
export type RenewalEvents = Required<Pick<AccountApiCallbacks, 'onTokensRefreshed' | 'onRefreshRefused'>>

export function authStoreKit(
  set: AuthStoreKit['set'],
  get: AuthStoreKit['get'],
  baseUrl: string,
  storage: AuthStorage,
  renewals: RenewalEvents,
): AuthStoreKit {
  const client = new AccountApiClient(baseUrl, {
    getAccessToken: () => get().accessToken,
    getRefreshToken: () => get().refreshToken,
    ...renewals,
  })
  return { get, set, client, storage, signedIn: () => get().status === 'authenticated' }
}
