import { describe, expect, test, vi } from 'vitest'
import type { OpeningLine, OpeningRepository } from '../book'
import { bestStreakKey, type StreakStorage } from './bestStreak'
import { variationLabel } from './lines'
import { buildChoices, distinctLabelCount, hasTooFewVariations } from './matchChoices'
import { createMatchStore, type MatchState } from './matchStore'
import { loadBuiltEngine, openBuiltBook } from '../testing'
import { draws, practiceBookForSuite } from './practiceTesting'
import type { PracticeBook } from './practiceBook'

const suiteBook = practiceBookForSuite({ loadEngine: loadBuiltEngine, openBook: openBuiltBook })

const portugueseOpening = 1791 // two labels
const elephantGambit = 2107 // three labels
const borgDefense = 793 // four lines, three labels ("Borg Gambit" twice)
const ruyLopez = 2562

/** Keeps texts as the web view's local storage does, for the length of a test. */
class MemoryStorage implements StreakStorage {
  private readonly texts = new Map<string, string>()
  getItem(key: string) {
    return this.texts.get(key) ?? null
  }
  setItem(key: string, value: string) {
    this.texts.set(key, value)
  }
}

async function variationsOf(id: number): Promise<OpeningLine[]> {
  const lines = await suiteBook().with(Math.random).repository!.getVariationsForOpening(id)
  return lines.filter((line) => line.plyCount > 0)
}

function match(practiceBook: PracticeBook, storage = new MemoryStorage()) {
  const store = createMatchStore(practiceBook, () => storage)
  const discard = store.getState().attach()
  return { store, storage, discard, state: () => store.getState() }
}

/** Lets the current playback run to its end. */
async function watchToEnd(state: () => MatchState) {
  await vi.advanceTimersByTimeAsync(state().target!.plyCount * state().speedMs)
  expect(state().phase).toBe('answer')
}

describe('labels and choices', () => {
  test.each([
    { id: portugueseOpening, labels: 2, tooFew: true },
    { id: elephantGambit, labels: 3, tooFew: false },
    { id: borgDefense, labels: 3, tooFew: false },
  ])('opening $id: $labels labels', async ({ id, labels, tooFew }) => {
    const lines = await variationsOf(id)
    expect(distinctLabelCount(lines)).toBe(labels)
    expect(hasTooFewVariations(lines)).toBe(tooFew)
  })

  test.each([
    { id: borgDefense, draw: 0, count: 3 },
    { id: borgDefense, draw: 0.99, count: 3 },
    { id: ruyLopez, draw: 0.3, count: 4 },
    { id: ruyLopez, draw: 0.7, count: 4 },
  ])('choices for opening $id with the draws $draw: the answer once, no label twice', async ({ id, draw, count }) => {
    const lines = await variationsOf(id)
    for (const answer of lines.slice(0, 12)) {
      const choices = buildChoices(answer, lines, 4, draws(draw, 0.5, 0.1))
      expect(choices.filter((line) => line.id === answer.id)).toHaveLength(1)
      expect(new Set(choices.map(variationLabel)).size).toBe(choices.length)
      expect(choices).toHaveLength(count)
    }
  })
})

describe('a fixed opening', () => {
  test('two labels go to "tooFew" with the opening named; three labels make three choices', async () => {
    const { state } = match(suiteBook().with(draws(0.4)))
    await state().pickOpening(suiteBook().line(portugueseOpening))
    expect([state().phase, state().fixedOpening?.name, state().puzzleSource]).toEqual([
      'tooFew',
      'Portuguese Opening',
      'random',
    ])
    state().backToSetup()
    await state().pickOpening(suiteBook().line(elephantGambit))
    expect([state().phase, state().puzzleSource, state().choices.length]).toEqual(['watching', 'fixed', 3])
  })

  test('with "5" stored, six right answers raise the best at the sixth; a wrong one keeps it', async () => {
    const storage = new MemoryStorage()
    storage.setItem(bestStreakKey, '5')
    const { state } = match(suiteBook().with(draws(0.4)), storage)
    expect(state().best).toBe(5)
    await state().pickOpening(suiteBook().line(elephantGambit))
    const bests: number[] = []
    for (let round = 1; round <= 6; round += 1) {
      await watchToEnd(state)
      state().choose(state().target!)
      expect([state().phase, state().streak]).toEqual(['result', round])
      bests.push(state().best)
      await state().nextPuzzle()
    }
    expect(bests).toEqual([5, 5, 5, 5, 5, 6])
    expect(storage.getItem(bestStreakKey)).toBe('6')

    await watchToEnd(state)
    state().choose(state().choices.find((choice) => choice.id !== state().target!.id)!)
    expect([state().streak, state().best, storage.getItem(bestStreakKey)]).toEqual([0, 6, '6'])
  })

  test('"Fast" in the middle of a playback restarts it from the start with 300 ms between moves', async () => {
    const { state } = match(suiteBook().with(draws(0.4)))
    await state().pickOpening(suiteBook().line(ruyLopez))
    await vi.advanceTimersByTimeAsync(550 * 2)
    expect(state().ply).toBe(2)
    state().setSpeed(300)
    expect([state().ply, state().phase]).toEqual([0, 'watching'])
    await vi.advanceTimersByTimeAsync(299)
    expect(state().ply).toBe(0)
    await vi.advanceTimersByTimeAsync(1)
    expect(state().ply).toBe(1)
    await vi.advanceTimersByTimeAsync(300)
    expect(state().ply).toBe(2)
  })

  test('"Replay" keeps the choices and their order; "Next puzzle" can draw the same target', async () => {
    const { state } = match(suiteBook().with(draws(0.4)))
    await state().pickOpening(suiteBook().line(elephantGambit))
    await watchToEnd(state)
    const { choices, target } = state()
    state().replay()
    expect([state().phase, state().ply]).toEqual(['watching', 0])
    await watchToEnd(state)
    expect(state().choices).toBe(choices)
    state().choose(target!)
    await state().nextPuzzle()
    expect(state().target).toBe(target)
  })

  test('leaving during a playback stops it and ignores the answer of a pick still on its way', async () => {
    const first = match(suiteBook().with(draws(0.4)))
    await first.state().pickOpening(suiteBook().line(ruyLopez))
    first.discard()
    await vi.advanceTimersByTimeAsync(10_000)
    expect([first.state().ply, first.state().phase]).toEqual([0, 'watching'])

    const second = match(suiteBook().with(draws(0.4)))
    const pick = second.state().pickOpening(suiteBook().line(ruyLopez))
    second.discard()
    await pick
    expect([second.state().phase, second.state().target]).toEqual(['loading', null])
  })
})

describe('random openings', () => {
  test('the pool is worked out once per visit, one query per family, and every puzzle comes from it', async () => {
    const practiceBook = suiteBook().with(draws(0.37, 0.81, 0.12))
    const repository = practiceBook.repository!
    let queries = 0
    const counting: OpeningRepository = {
      ...repository,
      getVariationsForOpening: (id) => {
        queries += 1
        return repository.getVariationsForOpening(id)
      },
    }
    const { state } = match({ ...practiceBook, repository: counting })
    await state().useRandomOpenings()
    expect(queries).toBe(practiceBook.families.length + 1)
    expect(state().phase).toBe('watching')
    expect(hasTooFewVariations(await variationsOf(state().puzzleOpening!.id))).toBe(false)
    await watchToEnd(state)
    state().choose(state().choices[0]!)
    await state().nextPuzzle()
    expect(queries).toBe(practiceBook.families.length + 2)
    expect(state().puzzleSource).toBe('random')
  })

  test('an empty pool fails the load; picking an opening then shows the loading state, not the failure', async () => {
    const { state } = match({ ...suiteBook().with(draws(0.4)), families: [], recommended: [] })
    await state().useRandomOpenings()
    expect([state().phase, state().loadFailed]).toEqual(['loading', true])
    state().backToSetup()
    const pick = state().pickOpening(suiteBook().line(elephantGambit))
    expect([state().phase, state().loadFailed]).toEqual(['loading', false])
    await pick
  })
})

test('a puzzle line with a move that cannot be played stops the playback with a sentence naming it', async () => {
  const practiceBook = suiteBook().with(draws(0))
  const repository = practiceBook.repository!
  // The book holds no such line, so the fault is forced into the answer for one opening.
  const breaking: OpeningRepository = {
    ...repository,
    getVariationsForOpening: async (id) =>
      (await repository.getVariationsForOpening(id)).map((line, index) =>
        index === 0 ? { ...line, name: 'Broken Line', uci: [line.uci[0]!, 'a1a8', ...line.uci.slice(2)] } : line,
      ),
  }
  const { state } = match({ ...practiceBook, repository: breaking })
  await state().pickOpening(suiteBook().line(elephantGambit))
  expect(state().target?.name).toBe('Broken Line')
  await vi.advanceTimersByTimeAsync(550 * 3)
  expect([state().phase, state().ply, state().lineFault]).toEqual([
    'watching',
    1,
    'The line “Broken Line” cannot be played: its move 2 (a1a8) is not legal in its position.',
  ])
})
