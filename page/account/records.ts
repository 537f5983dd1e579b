/** The account service's records, kept as received (extra keys included). */

export interface User {
  id: string
  email: string
  displayName: string
  avatarUrl: string | null
  subscriptionStatus?: string | null
  emailVerified: boolean
  [key: string]: unknown
}

export interface Favorite {
  id: string
  userId: string
  openingId: number
  openingName: string
  eco: string
  createdAt: string
  [key: string]: unknown
}

export interface FavoriteVariation {
  id: string
  userId: string
  openingId: number
  variationId: number
  openingName: string
  variationName: string
  eco: string
  createdAt: string
  [key: string]: unknown
}

export type CustomOpeningSide = 'white' | 'black' | 'both'

/** What the page sends to save a custom opening; the service adds the `id`. */
export interface CustomOpeningDraft {
  name: string
  description: string
  side: CustomOpeningSide
  moveSequenceSan: string[]
  moveSequenceUci: string[]
  startingFen: string
  finalFen: string
}

export interface CustomOpening extends CustomOpeningDraft {
  id: string
  [key: string]: unknown
}

export interface TokenPair {
  accessToken: string
  refreshToken: string
}

export interface AuthResponse extends TokenPair {
  user: User
}

/** A profile change: exactly one of a new display name, a new picture or no picture. */
export type ProfilePatch = { displayName: string } | { avatarUrl: string | null }

export interface FavoriteTarget {
  openingId: number
  openingName: string
  eco: string
}

export interface FavoriteVariationTarget extends FavoriteTarget {
  variationId: number
  variationName: string
}
