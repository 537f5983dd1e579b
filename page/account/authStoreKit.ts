import { AccountApiClient } from './apiClient'
import type { AuthStore, AuthStoreFields } from './authStore'
import type { AuthStorage } from './sessionStorage'

/** What every slice of the account store works with. */
export interface AuthStoreKit {
  readonly get: () => AuthStore
  readonly set: (changes: Partial<AuthStoreFields>) => void
  /** The page's one client of the account service, sending the session's tokens. */
  readonly client: AccountApiClient
  readonly storage: AuthStorage
  readonly signedIn: () => boolean
}

export function authStoreKit(
  set: AuthStoreKit['set'],
  get: AuthStoreKit['get'],
  baseUrl: string,
  storage: AuthStorage,
): AuthStoreKit {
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
  return { get, set, client, storage, signedIn: () => get().status === 'authenticated' }
}
