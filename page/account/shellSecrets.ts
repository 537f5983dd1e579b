import type { ShellBridge } from '../shell'

const secretsCommand = 'plugin:secrets|refresh_token'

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
