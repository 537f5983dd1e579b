// How often each store operation crosses into the engine: every call still runs the real module,
// and is only counted on its way.
import { beforeAll, beforeEach, describe, expect, test, vi } from 'vitest'
import type { OpeningRepository } from '../book'
import { loadBuiltEngine, openBuiltBook, storeAfter } from '../testing'
import type { BookStore } from './bookStore'

const crossings = vi.hoisted(() => new Map<string, number>())
vi.mock('../book/engine', async (importOriginal) => {
  const engine = await importOriginal<{ callEngine: (name: string, ...args: unknown[]) => unknown }>()
  return {
    ...engine,
    callEngine: (name: string, ...args: unknown[]) => {
      crossings.set(name, (crossings.get(name) ?? 0) + 1)
      return engine.callEngine(name, ...args)
    },
  }
})

// The Najdorf's ten plies and ten more moves of a game that follows it.
const twentyMoves = [
  'e4', 'c5', 'Nf3', 'd6', 'd4', 'cxd4', 'Nxd4', 'Nf6', 'Nc3', 'a6',
  'Be3', 'e5', 'Nb3', 'Be6', 'f3', 'Be7', 'Qd2', 'O-O', 'O-O-O', 'Nbd7',
]
const sicilianUci = ['e2e4', 'c7c5']

let repository: OpeningRepository
beforeAll(async () => {
  await loadBuiltEngine()
  repository = await openBuiltBook()
})
beforeEach(() => crossings.clear())

describe('one crossing per operation', () => {
  test.each<[string, (store: BookStore) => unknown, Record<string, number>]>([
    ['a move', (store) => store.makeMove('e2', 'e4'), { _vevuru_play_squares: 1, _vevuru_classify: 1 }],
    ['a custom line of 20 moves', (store) => store.loadCustomLine(twentyMoves), { _vevuru_replay_line: 1, _vevuru_classify: 1 }],
    [
      'a return to the last book position after 20 moves',
      (store) => {
        store.loadCustomLine([...twentyMoves, 'h3', 'h6'])
        crossings.clear()
        return store.returnToLastBookPosition()
      },
      { _vevuru_replay_line: 1, _vevuru_classify: 1 },
    ],
  ])('%s', async (_, operation, expected) => {
    const store = await storeAfter(repository, { uciMoves: [] })
    crossings.clear()
    expect(operation(store.getState())).toBe(true)
    expect(Object.fromEntries(crossings)).toEqual(expected)
  })

  test('a line replay plays no move in the engine: one replay, then one classification per frame', async () => {
    const store = await storeAfter(repository, { uciMoves: sicilianUci })
    crossings.clear()
    vi.useFakeTimers()
    try {
      const replay = store.getState().jumpToLineMove(1522, 9)
      await vi.runAllTimersAsync()
      expect(await replay).toBe(true)
    } finally {
      vi.useRealTimers()
    }
    expect(store.getState().currentSANHistory).toHaveLength(10)
    // The frames from the board's two plies to the tenth.
    expect(Object.fromEntries(crossings)).toEqual({ _vevuru_replay_line: 1, _vevuru_classify: 9 })
  })
})
