import { beforeAll, describe, expect, it } from 'vitest'
import type { BookIndex } from '../book'
import { loadBuiltEngine, openBuiltBook, storeAfter } from '../testing'
import { variationTarget } from './favoriteTargets'

describe('variationTarget on the real book', () => {
  let book: BookIndex
  beforeAll(async () => {
    await loadBuiltEngine()
    book = (await storeAfter(await openBuiltBook())).getState().book!
  })

  it.each([
    // A sub-variation: the family's root line is the opening, not the intermediate parent.
    ['a sub-variation of a family with a root line', 1457, 'root', 'Sicilian Defense', 'Dragon Variation, Classical Variation'],
    // A family without a root line: the parent serves.
    ['a variation of a family without a root line', 525, 524, 'Rat Defense: English Rat', 'English Rat, Lisbon Gambit'],
    // Neither a root nor a parent: the line is its own opening, under its family's name.
    ['a line with neither', 14, 14, 'Creepy Crawly Formation', 'Classical Defense'],
  ] as const)('%s', (_, lineId, openingId, openingName, variationName) => {
    const line = book.byId.get(lineId)!
    expect(variationTarget(line, book)).toEqual({
      openingId: openingId === 'root' ? book.byFamilyRoot.get(line.family)!.id : openingId,
      variationId: line.id,
      openingName,
      variationName,
      eco: line.eco,
    })
  })

  it('sends the same id as opening and variation for the family-level line itself', () => {
    const root = book.byFamilyRoot.get('Sicilian Defense')!
    expect(variationTarget(root, book)).toEqual({
      openingId: root.id,
      variationId: root.id,
      openingName: 'Sicilian Defense',
      variationName: 'Sicilian Defense',
      eco: root.eco,
    })
  })
})
