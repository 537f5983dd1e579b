import type { AuthResponse, CustomOpening, Favorite, FavoriteVariation, TokenPair, User } from './records'

/** A success reply that does not hold what the page reads from it. */
export class UnexpectedReplyError extends Error {
  override readonly name = 'UnexpectedReplyError'
}

type Fields = Record<string, unknown>
type Check = (value: unknown) => boolean

const isText: Check = (value) => typeof value === 'string'
const isFilledText: Check = (value) => typeof value === 'string' && value !== ''
const isInteger: Check = (value) => Number.isSafeInteger(value)
const isBoolean: Check = (value) => typeof value === 'boolean'
const isTextOrNull: Check = (value) => value === null || typeof value === 'string'
const isOptionalTextOrNull: Check = (value) => value === undefined || isTextOrNull(value)
const isTextList: Check = (value) => Array.isArray(value) && value.every(isText)

const isObject = (value: unknown): value is Fields =>
  typeof value === 'object' && value !== null && !Array.isArray(value)

const recordCheck =
  (shape: Record<string, Check>): Check =>
  (value) =>
    isObject(value) && Object.entries(shape).every(([key, check]) => check(value[key]))

const isUser = recordCheck({
  id: isText,
  email: isText,
  displayName: isText,
  avatarUrl: isTextOrNull,
  subscriptionStatus: isOptionalTextOrNull,
  emailVerified: isBoolean,
})
const favoriteShape = { id: isText, userId: isText, openingId: isInteger, openingName: isText, eco: isText, createdAt: isText }
const isFavorite = recordCheck(favoriteShape)
const isFavoriteVariation = recordCheck({ ...favoriteShape, variationId: isInteger, variationName: isText })
const isCustomOpening = recordCheck({
  id: isText,
  name: isText,
  description: isText,
  side: (value) => value === 'white' || value === 'black' || value === 'both',
  moveSequenceSan: isTextList,
  moveSequenceUci: isTextList,
  startingFen: isText,
  finalFen: isText,
})
const listOf =
  (check: Check): Check =>
  (value) =>
    Array.isArray(value) && value.every(check)

/** The value under `key` of a reply, when it passes the check; anything else is refused. */
function readKey<T>(reply: unknown, key: string, check: Check, what: string): T {
  if (isObject(reply) && check(reply[key])) return reply[key] as T
  throw new UnexpectedReplyError(`The account service sent an unexpected reply: “${key}” is missing or is not ${what}.`)
}

const pairShape = { accessToken: isFilledText, refreshToken: isFilledText }

/** The readers of the replies the page reads; each one keeps the record as received. */
export const readReply = {
  user: (reply: unknown) => readKey<User>(reply, 'user', isUser, 'a user record'),
  favorites: (reply: unknown) => readKey<Favorite[]>(reply, 'favorites', listOf(isFavorite), 'a list of favourites'),
  favorite: (reply: unknown) => readKey<Favorite>(reply, 'favorite', isFavorite, 'a favourite'),
  favoriteVariations: (reply: unknown) =>
    readKey<FavoriteVariation[]>(reply, 'favoriteVariations', listOf(isFavoriteVariation), 'a list of favourite variations'),
  favoriteVariation: (reply: unknown) =>
    readKey<FavoriteVariation>(reply, 'favoriteVariation', isFavoriteVariation, 'a favourite variation'),
  customOpenings: (reply: unknown) =>
    readKey<CustomOpening[]>(reply, 'customOpenings', listOf(isCustomOpening), 'a list of custom openings'),
  customOpening: (reply: unknown) =>
    readKey<CustomOpening>(reply, 'customOpening', isCustomOpening, 'a custom opening'),
  tokenPair(reply: unknown): TokenPair {
    for (const [key, check] of Object.entries(pairShape)) readKey(reply, key, check, 'a token')
    return reply as TokenPair
  },
  authResponse(reply: unknown): AuthResponse {
    readReply.user(reply)
    readReply.tokenPair(reply)
    return reply as AuthResponse
  },
}

/** A stored user record read back, or null when it is no user record. */
export const storedUser = (value: unknown): User | null => (isUser(value) ? (value as User) : null)
