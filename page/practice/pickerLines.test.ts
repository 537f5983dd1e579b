import { beforeAll, expect, test } from 'vitest'
import { bookLinesFor, familyLevelLine, firstLinePerFamily, isDrillableVariation } from './pickerLines'
import { loadBuiltEngine, openBuiltBook } from '../testing'
import { bookLoadWaitMs, loadPracticeBook, type LoadedBook } from './practiceTesting'

let book: LoadedBook
beforeAll(async () => {
  book = await loadPracticeBook({ loadEngine: loadBuiltEngine, openBook: openBuiltBook })
}, bookLoadWaitMs)

const ruyLopez = 2562
const sicilianDefense = 1162

test('search results are shown one per family, by the family’s first line', () => {
  const [ruy, sicilian, morphy] = [book.line(ruyLopez), book.line(sicilianDefense), book.line(2563)]
  expect(morphy.family).toBe('Ruy Lopez')
  expect(firstLinePerFamily([morphy, sicilian, ruy])).toEqual([morphy, sicilian])
  expect(firstLinePerFamily([])).toEqual([])
})

test.each([
  { name: 'a variation selects its family’s root', id: 2563, opening: ruyLopez },
  { name: 'a family root selects itself', id: sicilianDefense, opening: sicilianDefense },
])('$name', ({ id, opening }) => {
  const { book: index } = book.with(Math.random)
  expect(familyLevelLine(index, book.line(id)).id).toBe(opening)
})

test('favourite ids turn into book lines in their order; ids the book does not hold are left out', () => {
  const { book: index } = book.with(Math.random)
  expect(bookLinesFor(index, [sicilianDefense, 999_999, ruyLopez]).map((line) => line.id)).toEqual([
    sicilianDefense,
    ruyLopez,
  ])
  expect(bookLinesFor(null, [ruyLopez])).toEqual([])
})

test.each([
  { name: 'a named variation', id: 2563, drillable: true },
  { name: 'a family-level line', id: ruyLopez, drillable: false },
])('$name is drillable: $drillable', ({ id, drillable }) => {
  expect(isDrillableVariation(book.line(id))).toBe(drillable)
})
