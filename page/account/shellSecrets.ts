/** The bridge object that the desktop shell gives its pages; absent in a plain browser. */
interface ShellBridge {
  invoke(command: string, args?: object): Promise<unknown>
}

const secretsCommand = 'plugin:secrets|refresh_token'

/** The shell's bridge, on pages that the shell's bridge script marks as its own; else null. */
export function shellBridge(): ShellBridge | null {
  const page = globalThis as { __VEVURU_SHELL__?: unknown; __VEVURU_IPC__?: ShellBridge }
  const bridge = page.__VEVURU_IPC__
  return page.__VEVURU_SHELL__ && bridge && typeof bridge.invoke === 'function' ? bridge : null
}

/** The refresh token in the desktop's Secret Service, reached through the shell's command. */
export interface RefreshTokenSecret {
  get(): Promise<string | null>
  set(token: string): Promise<void>
  remove(): Promise<void>
}

export function shellRefreshTokenSecret(bridge: ShellBridge): RefreshTokenSecret {
  return {
    async get() {
      const token = await bridge.invoke(secretsCommand, { action: 'get' })
      if (token === null || typeof token === 'string') return token
      throw new TypeError('The shell answered the refresh-token lookup with something other than text.')
    },
    async set(token) {
      await bridge.invoke(secretsCommand, { action: 'set', token })
    },
    async remove() {
      await bridge.invoke(secretsCommand, { action: 'remove' })
    },
  }
}
