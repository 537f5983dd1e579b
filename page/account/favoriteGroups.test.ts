import { describe, expect, it } from 'vitest'
import { groupFavoritesByOpening } from './favoriteGroups'
import type { Favorite, FavoriteVariation } from './records'

const favorite = (openingId: number, openingName: string, eco = 'B20'): Favorite => ({
  id: `f${openingId}`,
  userId: 'u',
  openingId,
  openingName,
  eco,
  createdAt: '2026-01-01T00:00:00.000Z',
})
const variation = (openingId: number, variationId: number, variationName: string, eco = 'B70'): FavoriteVariation => ({
  id: `v${variationId}`,
  userId: 'u',
  openingId,
  variationId,
  openingName: `Opening ${openingId}`,
  variationName,
  eco,
  createdAt: '2026-01-01T00:00:00.000Z',
})

describe('groupFavoritesByOpening', () => {
  it.each([
    ['nothing', [], [], []],
    [
      'favourite openings in list order, each with its variations',
      [favorite(2, 'Two'), favorite(1, 'One')],
      [variation(1, 11, 'One a'), variation(2, 21, 'Two a'), variation(1, 12, 'One b')],
      [
        { openingId: 2, openingName: 'Two', eco: 'B20', isOpeningFavorited: true, variations: [{ variationId: 21, variationName: 'Two a', eco: 'B70' }] },
        {
          openingId: 1,
          openingName: 'One',
          eco: 'B20',
          isOpeningFavorited: true,
          variations: [
            { variationId: 11, variationName: 'One a', eco: 'B70' },
            { variationId: 12, variationName: 'One b', eco: 'B70' },
          ],
        },
      ],
    ],
    [
      'an opening known only through a variation comes after the favourites, unstarred',
      [favorite(1, 'One')],
      [variation(3, 31, 'Three a', 'C00')],
      [
        { openingId: 1, openingName: 'One', eco: 'B20', isOpeningFavorited: true, variations: [] },
        { openingId: 3, openingName: 'Opening 3', eco: 'C00', isOpeningFavorited: false, variations: [{ variationId: 31, variationName: 'Three a', eco: 'C00' }] },
      ],
    ],
    [
      'a later favourite of the same opening replaces the group and keeps its place',
      [favorite(1, 'One'), favorite(2, 'Two'), favorite(1, 'One again', 'B21')],
      [],
      [
        { openingId: 1, openingName: 'One again', eco: 'B21', isOpeningFavorited: true, variations: [] },
        { openingId: 2, openingName: 'Two', eco: 'B20', isOpeningFavorited: true, variations: [] },
      ],
    ],
  ])('%s', (_, favorites, favoriteVariations, groups) => {
    expect(groupFavoritesByOpening(favorites, favoriteVariations)).toEqual(groups)
  })
})
