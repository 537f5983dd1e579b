import { describe, expect, it } from 'vitest'
import { ConfigurationError, resolveApiBaseUrl } from './apiBaseUrl'

describe('resolveApiBaseUrl', () => {
  it.each([
    ['https://accounts.diduvirazir.com', false],
    ['https://accounts.diduvirazir.com', true],
    ['http://127.0.0.1:47821', false],
    ['http://localhost:47821', false],
  ])('gives %s back (release %s)', (baseUrl, release) => {
    expect(resolveApiBaseUrl(baseUrl, release)).toBe(baseUrl)
  })

  it.each(['http://127.0.0.1:47821', 'https://localhost', 'https://accounts.localhost.example', 'https://127.0.0.1.nip.io'])(
    'refuses %s in a release build, naming the setting to change',
    (baseUrl) => {
      expect(() => resolveApiBaseUrl(baseUrl, true)).toThrow(ConfigurationError)
      expect(() => resolveApiBaseUrl(baseUrl, true)).toThrow(/ACCOUNT_API_BASE_URL.*deployed account service/)
    },
  )
})
