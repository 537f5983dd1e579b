import { beforeAll, describe, expect, test } from 'vitest'
import { displayedLines, candidateContinuations } from '../board'
import type { OpeningLine, OpeningRepository } from '../book'
import { loadBuiltEngine, openBuiltBook, storeAfter } from '../testing'
import { nextMovesView } from './nextMovesView'

const ruyLopez = 2562

let repository: OpeningRepository
let morphy: OpeningLine
beforeAll(async () => {
  await loadBuiltEngine()
  repository = await openBuiltBook()
  morphy = (await repository.loadAllLines()).find((line) => line.name === 'Ruy Lopez: Morphy Defense')!
})

/** The view the study panel derives from the main store after a selection and some moves. */
async function viewAfter(selectId: number | null, uciMoves: readonly string[]) {
  const state = (await storeAfter(repository, { openingId: selectId, uciMoves })).getState()
  const candidates = candidateContinuations(
    state.studyVariations,
    state.currentUCIHistory,
    state.epdHistory.at(-1) ?? null,
    state.bookState.activeOpening,
  )
  const { variation } = displayedLines(state)
  return nextMovesView(variation, state.currentUCIHistory, candidates, state.bookState.nextBookMoves)
}

describe('nextMovesView', () => {
  test('without a displayed variation it asks for one', async () => {
    expect(await viewAfter(ruyLopez, [])).toEqual({ kind: 'selectVariation' })
  })

  test('on its way it offers the book move that the variation plays next, with its line count', async () => {
    const view = await viewAfter(morphy.id, [])
    expect(view.kind).toBe('moves')
    expect(view.kind === 'moves' && view.moves.map((move) => [move.san, move.uci, move.lineCount])).toEqual([
      ['e4', 'e2e4', 2005],
    ])
    const later = await viewAfter(morphy.id, morphy.uci.slice(0, 1))
    expect(later.kind === 'moves' && later.moves.map((move) => move.san)).toEqual(['e5'])
  })

  test('moves that left the variation ask for another one', async () => {
    expect(await viewAfter(morphy.id, ['d2d4'])).toEqual({ kind: 'selectVariation' })
  })

  test('played to its end: further variations when longer lines remain, completed otherwise', async () => {
    expect(await viewAfter(morphy.id, morphy.uci)).toEqual({ kind: 'variationEndFurther' })
    expect(nextMovesView(morphy, morphy.uci, [], [])).toEqual({ kind: 'completed' })
  })

  test('a next move that the book state does not list asks for a variation', () => {
    expect(nextMovesView(morphy, morphy.uci.slice(0, 2), [], [])).toEqual({ kind: 'selectVariation' })
  })
})
