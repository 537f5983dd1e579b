import type { Favorite, FavoriteVariation } from './records'

export interface FavoriteGroup {
  openingId: number
  openingName: string
  eco: string
  /** The opening itself is among the favourites, not only some of its variations. */
  isOpeningFavorited: boolean
  variations: { variationId: number; variationName: string; eco: string }[]
}

/**
 * One group per opening: the favourite openings in list order, then the openings known only
 * through favourite variations, each with its favourite variations in list order.
 */
export function groupFavoritesByOpening(
  favorites: readonly Favorite[],
  favoriteVariations: readonly FavoriteVariation[],
): FavoriteGroup[] {
  const groups = new Map<number, FavoriteGroup>()
  for (const { openingId, openingName, eco } of favorites) {
    groups.set(openingId, { openingId, openingName, eco, isOpeningFavorited: true, variations: [] })
  }
  for (const { openingId, openingName, eco, variationId, variationName } of favoriteVariations) {
    let group = groups.get(openingId)
    if (!group) {
      group = { openingId, openingName, eco, isOpeningFavorited: false, variations: [] }
      groups.set(openingId, group)
    }
    group.variations.push({ variationId, variationName, eco })
  }
  return [...groups.values()]
}
