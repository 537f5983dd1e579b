// The entries that a favourite change shows before the service has answered it.
import type { Favorite, FavoriteTarget, FavoriteVariation, FavoriteVariationTarget } from './records'

const optimisticFavoriteId = (openingId: number) => `optimistic-${openingId}`
const optimisticVariationId = (variationId: number) => `optimistic-var-${variationId}`
const now = () => new Date().toISOString()

export function optimisticFavorite({ openingId, openingName, eco }: FavoriteTarget, userId: string): Favorite {
  return { id: optimisticFavoriteId(openingId), userId, openingId, openingName, eco, createdAt: now() }
}

export function optimisticFavoriteVariation(target: FavoriteVariationTarget, userId: string): FavoriteVariation {
  const { openingId, variationId, openingName, variationName, eco } = target
  return {
    id: optimisticVariationId(variationId),
    userId,
    openingId,
    variationId,
    openingName,
    variationName,
    eco,
    createdAt: now(),
  }
}
