import { expect, test } from 'vitest'
import type { BookIndex, OpeningLine } from '../book'
import { bookLinesFor, familyLevelLine, firstLinePerFamily, isDrillableVariation } from './pickerLines'

/** A book line with only what the pickers read. */
const line = (id: number, family: string, variation: string | null, plyCount = 2): OpeningLine => ({
  id,
  eco: 'C60',
  family,
  name: variation === null ? family : `${family}: ${variation}`,
  variation,
  aliases: [],
  san: [],
  uci: [],
  epdPerPly: [],
  parentId: null,
  source: 'test',
  plyCount,
  isMainLine: false,
})

const ruyLopez = line(1, 'Ruy Lopez', null, 5)
const morphyDefense = line(2, 'Ruy Lopez', 'Morphy Defense', 6)
const sicilian = line(3, 'Sicilian Defense', null)
const orphan = line(4, 'Unrooted Opening', 'Some Variation')
const lines = [ruyLopez, morphyDefense, sicilian, orphan]
const book: BookIndex = {
  lines,
  byId: new Map(lines.map((each) => [each.id, each])),
  byFamilyRoot: new Map([
    [ruyLopez.family, ruyLopez],
    [sicilian.family, sicilian],
  ]),
  variationOrder: [],
  variationPlaces: [],
  engineBook: 0,
}

test('search results are shown one per family, by the family’s first line', () => {
  expect(firstLinePerFamily([morphyDefense, sicilian, ruyLopez])).toEqual([morphyDefense, sicilian])
  expect(firstLinePerFamily([])).toEqual([])
})

test.each([
  { name: 'a variation selects its family’s root', picked: morphyDefense, opening: ruyLopez },
  { name: 'a family root selects itself', picked: sicilian, opening: sicilian },
  { name: 'a line whose family has no root selects itself', picked: orphan, opening: orphan },
])('$name', ({ picked, opening }) => {
  expect(familyLevelLine(book, picked)).toBe(opening)
})

test('favourite ids turn into book lines in their order; ids the book does not hold are left out', () => {
  expect(bookLinesFor(book, [3, 999_999, 1])).toEqual([sicilian, ruyLopez])
  expect(bookLinesFor(null, [1])).toEqual([])
})

test.each([
  { name: 'a named variation', picked: morphyDefense, drillable: true },
  { name: 'a family-level line', picked: ruyLopez, drillable: false },
  { name: 'a variation without moves', picked: line(5, 'Ruy Lopez', 'Empty', 0), drillable: false },
])('$name is drillable: $drillable', ({ picked, drillable }) => {
  expect(isDrillableVariation(picked)).toBe(drillable)
})
