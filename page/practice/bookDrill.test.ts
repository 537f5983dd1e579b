import { describe, expect, test, vi } from 'vitest'
import type { OpeningLine } from '../book'
import { loadBuiltEngine, openBuiltBook } from '../testing'
import { blindResultMessage, createBlindStore } from './blindStore'
import { practiceReplyDelayMs } from './bookDrill'
import { challengeCompletionText, createChallengeStore } from './challengeStore'
import { variationLabel } from './lines'
import { draws, practiceBookForSuite } from './practiceTesting'
import type { RandomSource } from './random'
import { passProgress } from './screenState'

// Blind Mode and Challenge Mode both run the book drill on the real book and engine.
const suiteBook = practiceBookForSuite({ loadEngine: loadBuiltEngine, openBook: openBuiltBook })

describe('Blind Mode', () => {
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
})

describe('Challenge Mode', () => {
  const sicilianDefense = 1162 // e4 c5, a family-level line
  const clemenzOpening = 12 // one variation: Spike Lee Gambit, h3 h5 g4
  const saragossaOpening = 96 // no variations
  const elephantGambit = 2107

  /** Challenge Mode shown; the draws pick the variation first, then the side (below one half: White). */
  function challenge(random: RandomSource) {
    const store = createChallengeStore(suiteBook().with(random))
    const discard = store.getState().attach()
    const drop = (uci: string) => store.getState().drop(uci.slice(0, 2), uci.slice(2, 4))
    return { store, discard, drop, state: () => store.getState() }
  }

  describe('picking an opening', () => {
    test('an opening without variations with moves', async () => {
      const { state } = challenge(draws(0))
      await state().pickOpening(suiteBook().line(saragossaOpening))
      expect(state().phase).toBe('noVariations')
      state().backToSetup()
      expect([state().phase, state().chosenOpening]).toEqual(['setup', null])
    })

    test('the latest of two quick picks decides', async () => {
      const { state } = challenge(draws(0))
      const first = state().pickOpening(suiteBook().line(elephantGambit))
      const second = state().pickOpening(suiteBook().line(clemenzOpening))
      await Promise.all([first, second])
      expect(state().chosenOpening?.id).toBe(clemenzOpening)
      expect(state().line?.name).toBe('Clemenz Opening: Spike Lee Gambit')
    })

    test('an answer after the screen was discarded is ignored', async () => {
      const { state, discard } = challenge(draws(0))
      const pick = state().pickOpening(suiteBook().line(elephantGambit))
      discard()
      await pick
      expect(state().phase).toBe('setup')
    })

    test('an opening with one variation: every new challenge plays it, with the side drawn anew', async () => {
      const { state } = challenge(draws(0.9, 0.2, 0.4, 0.7))
      await state().pickOpening(suiteBook().line(clemenzOpening))
      expect([state().line?.id, state().userSide]).toEqual([13, 'white'])
      state().newChallenge()
      expect([state().line?.id, state().userSide]).toEqual([13, 'black'])
    })
  })

  describe('a challenge', () => {
    test('as Black: the board turns, the book’s first move comes after 550 ms, and a clean run is perfect', async () => {
      const { state, drop } = challenge(draws(0, 0.5))
      await state().pickOpening(suiteBook().line(sicilianDefense))
      const line = state().line!
      expect([state().phase, state().userSide, state().orientation]).toEqual(['playing', 'black', 'black'])
      await vi.advanceTimersByTimeAsync(practiceReplyDelayMs - 1)
      expect(state().ply).toBe(0)
      await vi.advanceTimersByTimeAsync(1)
      expect(state().ply).toBe(1)
      for (let ply = 1; ply < line.plyCount; ply += 2) {
        expect(drop(line.uci[ply]!)).toBe(true)
        await vi.advanceTimersByTimeAsync(practiceReplyDelayMs)
      }
      expect([state().phase, state().drill.hadMistake]).toEqual(['done', false])
    })

    test('as White on a line whose last ply is Black’s: the book’s last reply ends it', async () => {
      const queue: number[] = []
      const { state, drop } = challenge(() => queue.shift() ?? 0)
      await state().pickOpening(suiteBook().line(sicilianDefense))
      const variations = state().openingVariations
      const even = variations.findIndex((line) => line.plyCount % 2 === 0)
      queue.push((even + 0.5) / variations.length, 0)
      state().newChallenge()
      const line = state().line!
      expect([line.plyCount % 2, state().userSide]).toEqual([0, 'white'])
      for (let ply = 0; ply < line.plyCount; ply += 2) {
        drop(line.uci[ply]!)
        expect(state().phase).toBe('playing')
        await vi.advanceTimersByTimeAsync(practiceReplyDelayMs)
      }
      expect(state().phase).toBe('done')
    })

    test('one wrong move, taken back and corrected, ends it not perfect', async () => {
      const { state, drop } = challenge(draws(0, 0))
      await state().pickOpening(suiteBook().line(clemenzOpening))
      drop('e2e4')
      state().undo()
      expect(state().ply).toBe(1)
      state().retry()
      drop('h2h3')
      await vi.advanceTimersByTimeAsync(practiceReplyDelayMs)
      drop('g2g4')
      expect(state().phase).toBe('done')
      expect(challengeCompletionText(state().userSide, variationLabel(state().line!), state().drill.hadMistake)).toBe(
        'Challenge complete! You correctly played the White moves for Spike Lee Gambit. Completed — but not perfect.',
      )
    })

    test('"Choose Another Opening" from a challenge drops its pending reply', async () => {
      const { state, drop } = challenge(draws(0, 0))
      await state().pickOpening(suiteBook().line(clemenzOpening))
      drop('h2h3')
      state().backToSetup()
      await vi.advanceTimersByTimeAsync(practiceReplyDelayMs * 2)
      expect([state().phase, state().line, state().ply]).toEqual(['setup', null, 1])
    })
  })

  test.each([
    {
      side: 'white' as const,
      hadMistake: false,
      text: 'Challenge complete! You correctly played the White moves for Dragon Variation. Perfect challenge — no mistakes!',
    },
    {
      side: 'black' as const,
      hadMistake: true,
      text: 'Challenge complete! You correctly played the Black moves for Dragon Variation. Completed — but not perfect.',
    },
  ])('the completion text as $side, mistakes: $hadMistake', ({ side, hadMistake, text }) => {
    expect(challengeCompletionText(side, 'Dragon Variation', hadMistake)).toBe(text)
  })
})
