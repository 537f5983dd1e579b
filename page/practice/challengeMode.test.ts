import { describe, expect, test, vi } from 'vitest'
import { practiceReplyDelayMs } from './bookDrill'
import { challengeCompletionText, createChallengeStore } from './challengeMode'
import { variationLabel } from './lines'
import { loadBuiltEngine, openBuiltBook } from '../testing'
import { draws, practiceBookForSuite } from './practiceTesting'
import type { RandomSource } from './random'

const suiteBook = practiceBookForSuite({ loadEngine: loadBuiltEngine, openBook: openBuiltBook })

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
