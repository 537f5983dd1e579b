import type { User } from './records'
import { storedUser } from './replyShapes'
import { shellBridge } from '../shell'
import { shellRefreshTokenSecret, type RefreshTokenSecret } from './shellSecrets'

export const refreshTokenKey = 'diduvirazir.refresh'
export const userKey = 'diduvirazir.user'

/** One way to keep a text under a key; every call completes later. */
export interface StorageBackend {
  get(key: string): Promise<string | null>
  set(key: string, text: string): Promise<void>
  remove(key: string): Promise<void>
}

/** Stands in for a store that cannot be used; it lasts as long as the page. */
export const memorySessionStore = new Map<string, string>()

export function memoryBackend(memory: Map<string, string> = memorySessionStore): StorageBackend {
  return {
    get: async (key) => memory.get(key) ?? null,
    set: async (key, text) => void memory.set(key, text),
    remove: async (key) => void memory.delete(key),
  }
}

/** A persistent store that falls back to the memory map on every call it fails. */
function withMemoryFallback(store: StorageBackend, memory: Map<string, string>): StorageBackend {
  return {
    get: (key) => store.get(key).catch(() => memory.get(key) ?? null),
    set: (key, text) => store.set(key, text).catch(() => void memory.set(key, text)),
    async remove(key) {
      memory.delete(key)
      await store.remove(key).catch(() => {})
    },
  }
}

export function localStorageBackend(
  storage: Storage,
  memory: Map<string, string> = memorySessionStore,
): StorageBackend {
  return withMemoryFallback(
    {
      get: async (key) => storage.getItem(key),
      set: async (key, text) => storage.setItem(key, text),
      remove: async (key) => storage.removeItem(key),
    },
    memory,
  )
}

/** The protected per-user store; it holds the refresh token only. */
export function protectedStoreBackend(
  secret: RefreshTokenSecret,
  memory: Map<string, string> = memorySessionStore,
): StorageBackend {
  const onlyRefreshToken = (key: string) => {
    if (key !== refreshTokenKey) throw new Error(`The protected store keeps only ${refreshTokenKey}.`)
  }
  return withMemoryFallback(
    {
      get: async (key) => (onlyRefreshToken(key), secret.get()),
      set: async (key, text) => (onlyRefreshToken(key), secret.set(text)),
      remove: async (key) => (onlyRefreshToken(key), secret.remove()),
    },
    memory,
  )
}

/** Whether local storage is there and answers; any error counts as absent. */
export function hasLocalStorage(): boolean {
  try {
    const storage = globalThis.localStorage
    if (!storage) return false
    const probe = 'diduvirazir.probe'
    storage.setItem(probe, probe)
    storage.removeItem(probe)
    return true
  } catch {
    return false
  }
}

/** What the account store keeps between runs: the refresh token and the signed-in user. */
export interface AuthStorage {
  readRefreshToken(): Promise<string | null>
  writeRefreshToken(token: string): Promise<void>
  readUser(): Promise<User | null>
  writeUser(user: User): Promise<void>
  clearSession(): Promise<void>
}

export interface AuthStorageBackends {
  refreshToken: StorageBackend
  user: StorageBackend
}

export function createAuthStorage({ refreshToken, user }: AuthStorageBackends): AuthStorage {
  return {
    readRefreshToken: () => refreshToken.get(refreshTokenKey),
    writeRefreshToken: (token) => refreshToken.set(refreshTokenKey, token),
    async readUser() {
      const text = await user.get(userKey)
      if (text === null) return null
      let record: unknown
      try {
        record = JSON.parse(text)
      } catch {
        record = undefined
      }
      if (record === null) return null
      const found = storedUser(record)
      // A damaged record is dropped, so that the next start does not meet it again.
      if (!found) await user.remove(userKey)
      return found
    },
    writeUser: (record) => user.set(userKey, JSON.stringify(record)),
    async clearSession() {
      await refreshToken.remove(refreshTokenKey)
      await user.remove(userKey)
    },
  }
}

/** The page's backends, chosen once: the shell's Secret Service and local storage where usable. */
export function pageAuthStorage(): AuthStorage {
  const bridge = shellBridge()
  return createAuthStorage({
    refreshToken: bridge ? protectedStoreBackend(shellRefreshTokenSecret(bridge)) : memoryBackend(),
    user: hasLocalStorage() ? localStorageBackend(globalThis.localStorage) : memoryBackend(),
  })
}
