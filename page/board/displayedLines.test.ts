import { beforeAll, describe, expect, test } from 'vitest'
import { emptyBookState, type OpeningLine, type OpeningRepository } from '../book'
import { loadBuiltEngine, openBuiltBook, storeAfter } from '../testing'
import { displayedLines } from './displayedLines'

// Lines of the shipped book used below.
const sicilian = 1162
const najdorf = 1522
const ruyLopez = 2562

describe('displayedLines', () => {
  let repository: OpeningRepository
  let lines: readonly OpeningLine[]
  beforeAll(async () => {
    await loadBuiltEngine()
    repository = await openBuiltBook()
    lines = await repository.loadAllLines()
  })
  const named = (name: string) => lines.find((line) => line.name === name)!.id
  const najdorfMoves = () => lines.find((line) => line.id === najdorf)!.uci

  /** The displayed lines of the main store after selecting `selectIds` in turn and playing `moves`, as ids. */
  async function displayedAfter(selectIds: readonly number[], moves: readonly string[]) {
    const [openingId, variationId] = selectIds
    const store = await storeAfter(repository, { openingId, variationId, uciMoves: moves })
    const displayed = displayedLines(store.getState())
    return { opening: displayed.opening?.id ?? null, variation: displayed.variation?.id ?? null }
  }

  test('with the book not loaded the selected ids resolve to nothing', () => {
    const state = { book: null, bookState: emptyBookState, selectedOpeningId: sicilian, selectedVariationId: najdorf }
    expect(displayedLines(state)).toEqual({ opening: null, variation: null })
  })

  test('without a selection the lines the moves locked in are displayed', async () => {
    expect(await displayedAfter([], najdorfMoves())).toEqual({ opening: sicilian, variation: najdorf })
  })

  test('an opening id the book does not hold falls back to the locked opening', async () => {
    expect(await displayedAfter([999_999], ['e2e4', 'c7c5'])).toEqual({ opening: sicilian, variation: null })
  })

  test('a locked variation of the displayed family wins over the selected one', async () => {
    const dragon = named('Sicilian Defense: Dragon Variation')
    expect(await displayedAfter([dragon], [])).toEqual({ opening: sicilian, variation: dragon })
    expect(await displayedAfter([dragon], najdorfMoves())).toEqual({ opening: sicilian, variation: najdorf })
  })

  test('a locked variation of another family leaves the selected variation displayed', async () => {
    const berlin = named('Ruy Lopez: Berlin Defense')
    expect(await displayedAfter([ruyLopez, berlin], najdorfMoves())).toEqual({ opening: ruyLopez, variation: berlin })
  })
})
