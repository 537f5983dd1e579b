// What the session restore takes from the page's script thread at start-up: the part of
// initAuth that runs before it first waits (for storage or the service). The book load and the
// first render share that thread, so this is all the restore can delay them by; the rest of the
// restore runs while they do.   npx vitest bench --run page/account/initAuth.bench.ts
import { bench, describe } from 'vitest'
import { createAuthStore } from './authStore'
import { createAuthStorage, memoryBackend, refreshTokenKey, userKey } from './sessionStorage'

// A port nothing listens on: the restore's refresh fails at once and signs out.
const nowhere = 'http://127.0.0.1:9'
const user = { id: 'u1', email: 'a@vevuru.test', displayName: 'Ann', avatarUrl: null, emailVerified: true }

function storeWith(stored: Record<string, string>, query = '') {
  const memory = new Map(Object.entries(stored))
  const storage = createAuthStorage({ refreshToken: memoryBackend(memory), user: memoryBackend(memory) })
  return createAuthStore({ baseUrl: nowhere, storage, launchQuery: () => query })
}

describe('initAuth at start-up, until it first waits', () => {
  bench('a guest (nothing stored)', () => {
    void storeWith({}).getState().initAuth()
  })
  bench('a stored session with a password-reset link', () => {
    void storeWith({ [refreshTokenKey]: 'a-token', [userKey]: JSON.stringify(user) }, '?reset_token=abc')
      .getState()
      .initAuth()
      .catch(() => {})
  })
})
