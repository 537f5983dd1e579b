import { describe, expect, test, vi } from 'vitest'
import type { OpeningLine } from '../book'
import { blindResultMessage, createBlindStore } from './blindMode'
import { practiceReplyDelayMs } from './bookDrill'
import { loadBuiltEngine, openBuiltBook } from '../testing'
import { practiceBookForSuite } from './practiceTesting'
import { passProgress } from './screenState'

const suiteBook = practiceBookForSuite({ loadEngine: loadBuiltEngine, openBook: openBuiltBook })

const ruyLopez = 2562 // e4 e5 Nf3 Nc6 Bb5
const spikeLeeGambit = 13 // h3 h5 g4
const miesesOpening = 67 // d3

/** Blind Mode shown, with a variation chosen. */
function blindWith(lineId: number) {
  const store = createBlindStore()
  const discard = store.getState().attach()
  store.getState().chooseVariation(suiteBook().line(lineId))
  const drop = (uci: string) => store.getState().drop(uci.slice(0, 2), uci.slice(2, 4))
  const replies = () => vi.advanceTimersByTimeAsync(practiceReplyDelayMs)
  return { store, discard, drop, replies, state: () => store.getState() }
}

describe('a pass of the book drill', () => {
  test('the book answers 550 ms after the user’s move; drops are refused meanwhile', async () => {
    const { drop, state } = blindWith(ruyLopez)
    expect(state().phase).toBe('white')
    expect(drop('e2e4')).toBe(true)
    expect(drop('d2d4')).toBe(false)
    await vi.advanceTimersByTimeAsync(practiceReplyDelayMs - 1)
    expect(state().ply).toBe(1)
    await vi.advanceTimersByTimeAsync(1)
    expect(state().ply).toBe(2)
    expect(state().drill.mistakePending).toBe(false)
  })

  test('"Undo" while the user is to move takes back the book’s reply, which comes again 550 ms later', async () => {
    const { drop, replies, state } = blindWith(ruyLopez)
    drop('e2e4')
    await replies()
    state().undo()
    expect(state().ply).toBe(1)
    await replies()
    expect(state().ply).toBe(2)
  })

  test('"Undo" while the reply is pending takes back the user’s move and the reply never comes', async () => {
    const { drop, replies, state } = blindWith(ruyLopez)
    drop('e2e4')
    state().undo()
    await replies()
    await replies()
    expect(state().ply).toBe(0)
  })

  test('"Undo" at ply 0 changes nothing', () => {
    const { state } = blindWith(ruyLopez)
    const fen = state().fen
    state().undo()
    expect([state().fen, state().ply]).toEqual([fen, 0])
  })

  test('a wrong move stays on the board, fixes the pieces and gets no reply until it is taken back', async () => {
    const { drop, replies, state } = blindWith(ruyLopez)
    expect(drop('d2d4')).toBe(true)
    expect(state().drill).toMatchObject({ mistakePending: true, hadMistake: true })
    await replies()
    expect(state().ply).toBe(1)
    expect(drop('e2e4')).toBe(false)
    state().retry()
    expect([state().ply, state().drill.mistakePending]).toEqual([0, false])
    expect(drop('e2e4')).toBe(true)
    await replies()
    expect(state().ply).toBe(2)
  })

  test('a wrong move on the last ply: the counter shows n / n and the pass ends only after the book move', async () => {
    const { drop, replies, state } = blindWith(ruyLopez)
    for (const move of ['e2e4', 'g1f3']) {
      drop(move)
      await replies()
    }
    drop('f1c4')
    expect(passProgress(state().ply, 5)).toEqual({ ply: 5, percent: 100 })
    expect(state().drill.passEnded).toBe(false)
    state().retry()
    drop('f1b5')
    expect(state().drill.passEnded).toBe(true)
  })

  test('closing the screen while a reply is pending: the reply is never played', async () => {
    const { drop, replies, discard, state } = blindWith(ruyLopez)
    drop('e2e4')
    discard()
    await replies()
    expect(state().ply).toBe(1)
  })
})

describe('a run as White, then as Black', () => {
  test('an odd line: the user’s own last move ends the White pass, the book’s last reply the Black pass', async () => {
    const { drop, replies, state } = blindWith(spikeLeeGambit)
    drop('h2h3')
    await replies()
    drop('g2g4')
    expect(state().drill.passEnded).toBe(true)

    state().continueAsBlack()
    expect([state().phase, state().orientation, state().ply]).toEqual(['black', 'black', 0])
    await replies()
    drop('h7h5')
    expect(state().drill.passEnded).toBe(false)
    await replies()
    expect(state().drill).toMatchObject({ passEnded: true, hadMistake: false })
  })

  test('a one-ply line: the Black pass ends 550 ms after it starts, without a move by the user', async () => {
    const { drop, replies, state } = blindWith(miesesOpening)
    drop('d2d3')
    state().continueAsBlack()
    expect(state().drill.passEnded).toBe(false)
    await replies()
    expect(state().drill.passEnded).toBe(true)
  })

  test('a corrected wrong move as White counts at the end; "Practice Again" starts a clean run', async () => {
    const { drop, replies, state } = blindWith(spikeLeeGambit)
    drop('e2e4')
    state().retry()
    drop('h2h3')
    await replies()
    drop('g2g4')
    expect(state().drill.passEnded).toBe(true)
    state().continueAsBlack()
    await replies()
    drop('h7h5')
    await replies()
    expect(blindResultMessage(state().drill.hadMistake).text).toBe(
      'Completed, but with mistakes. Try again for a perfect run.',
    )

    state().practiceAgain()
    expect([state().phase, state().ply, state().drill.hadMistake]).toEqual(['white', 0, false])
    drop('h2h3')
    await replies()
    drop('g2g4')
    state().continueAsBlack()
    await replies()
    drop('h7h5')
    await replies()
    expect(blindResultMessage(state().drill.hadMistake)).toEqual({
      tone: 'success',
      text: 'Great work — you completed this variation correctly as both White and Black.',
    })
  })

  test('"Choose Another Variation" returns to setup', () => {
    const { state } = blindWith(ruyLopez)
    state().chooseAnother()
    expect([state().phase, state().line]).toEqual(['setup', null])
  })
})

test('a line with a move that cannot be played is named instead of drilled', async () => {
  const broken: OpeningLine = { ...suiteBook().line(ruyLopez), name: 'Broken Line', uci: ['e2e4', 'e7e5', 'g1g3', 'b8c6', 'f1b5'] }
  const store = createBlindStore()
  store.getState().attach()
  store.getState().chooseVariation(broken)
  expect(store.getState().drill.lineFault).toBe(
    'The line “Broken Line” cannot be played: its move 3 (g1g3) is not legal in its position.',
  )
  expect(store.getState().drop('e2', 'e4')).toBe(false)
})

test.each([
  { ply: 0, plyCount: 5, shown: { ply: 0, percent: 0 } },
  { ply: 2, plyCount: 3, shown: { ply: 2, percent: 67 } },
  { ply: 7, plyCount: 5, shown: { ply: 5, percent: 100 } },
  { ply: 3, plyCount: 0, shown: { ply: 0, percent: 0 } },
])('progress at ply $ply of $plyCount', ({ ply, plyCount, shown }) => {
  expect(passProgress(ply, plyCount)).toEqual(shown)
})
