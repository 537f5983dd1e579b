// One recompute of the board's book arrows, and its two explorer parts, on the real book through
// the real main store, at a few positions:  npx vitest bench --run page/board/bookArrows.bench.ts
import { bench, describe } from 'vitest'
import { candidateContinuations, groupCandidates } from './candidates'
import { loadBuiltEngine, openBuiltBook, storeAfter } from '../testing'
import { arrowInputsOf, bookArrows } from './bookArrows'

await loadBuiltEngine()
const repository = await openBuiltBook()

/** The arrow inputs of the main store after a selection and some moves in UCI. */
async function inputsAfter(selectId: number | null, moves: readonly string[]) {
  return arrowInputsOf((await storeAfter(repository, { openingId: selectId, uciMoves: moves })).getState())
}

const positions = [
  ['the start position (every variation line)', null, []],
  ['after 1.e4', null, ['e2e4']],
  ['the Najdorf after 5.Nc3', null, ['e2e4', 'c7c5', 'g1f3', 'd7d6', 'd2d4', 'c5d4', 'f3d4', 'g8f6', 'b1c3']],
  ['studying the Ruy Lopez', 2562, []],
] as const

for (const [label, selectId, moves] of positions) {
  const inputs = await inputsAfter(selectId, moves)
  const candidates = () =>
    candidateContinuations(inputs.candidates, inputs.uciHistory, inputs.currentEpd, inputs.displayedOpening)
  const listed = candidates()
  describe(`${label}: ${inputs.candidates.length} lines, ${listed.length} candidates`, () => {
    bench('bookArrows (one overlay recompute)', () => {
      bookArrows(inputs)
    })
    bench('candidateContinuations', () => {
      candidates()
    })
    bench('groupCandidates', () => {
      groupCandidates(listed)
    })
  })
}
