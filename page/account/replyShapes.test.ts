import { describe, expect, it } from 'vitest'
import { readReply, UnexpectedReplyError } from './replyShapes'

const user = { id: 'u1', email: 'a@b.example', displayName: 'Ann', avatarUrl: null, emailVerified: false }
const favorite = { id: 'f1', userId: 'u1', openingId: 7, openingName: 'Italian Game', eco: 'C50', createdAt: '2026-01-01T00:00:00.000Z' }

describe('reply readers', () => {
  it('keep a record as received, extra keys included', () => {
    const extra = { ...user, subscriptionStatus: 'pro', plan: { seats: 1 } }
    expect(readReply.user({ user: extra })).toEqual(extra)
    expect(readReply.favorites({ favorites: [favorite] })).toEqual([favorite])
    expect(readReply.favorites({ favorites: [] })).toEqual([])
  })

  it.each([
    ['a missing list', () => readReply.favorites({}), '“favorites”'],
    ['a list given as an object', () => readReply.favorites({ favorites: {} }), '“favorites”'],
    ['a null list', () => readReply.favoriteVariations({ favoriteVariations: null }), '“favoriteVariations”'],
    ['an entry with a text opening id', () => readReply.favorites({ favorites: [{ ...favorite, openingId: '7' }] }), '“favorites”'],
    ['a missing user', () => readReply.user({ ok: true }), '“user”'],
    ['a user without an e-mail', () => readReply.user({ user: { ...user, email: undefined } }), '“user”'],
    ['an empty reply', () => readReply.user(undefined), '“user”'],
    ['a pair without a refresh token', () => readReply.tokenPair({ accessToken: 'a' }), '“refreshToken”'],
    ['a pair with an empty access token', () => readReply.tokenPair({ accessToken: '', refreshToken: 'r' }), '“accessToken”'],
    ['a sign-in reply without its user', () => readReply.authResponse({ accessToken: 'a', refreshToken: 'r' }), '“user”'],
    ['a custom opening with another side', () => readReply.customOpening({ customOpening: { side: 'red' } }), '“customOpening”'],
  ])('refuse %s with a sentence naming the key', (_, read, key) => {
    expect(read).toThrow(UnexpectedReplyError)
    expect(read).toThrow(key)
  })
})
