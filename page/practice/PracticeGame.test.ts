import { afterEach, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest'
import { startFen } from '../book'
import { loadBuiltEngine } from '../testing'
import { PracticeGame } from './PracticeGame'

beforeAll(loadBuiltEngine)
beforeEach(() => {
  vi.useFakeTimers()
})
afterEach(() => {
  vi.useRealTimers()
})

/** A game after the given UCI moves. */
function gameAfter(...moves: string[]): PracticeGame {
  const game = new PracticeGame()
  for (const move of moves) expect(game.playUci(move), move).toBe(true)
  return game
}

// Both sides' kings and rooks free to castle either way.
const castlingReady = 'e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 d2d3 d7d6 c1e3 c8e6 b1c3 g8f6 d1d2 d8d7'.split(' ')

// A White pawn on b7 that can take the rook on a8.
const toPromotion = 'b2b4 a7a5 b4a5 b7b6 a5b6 c8a6 b6b7 a6b5'.split(' ')

describe('user moves by squares', () => {
  test.each([
    { name: 'a knight move', before: [], from: 'g1', to: 'f3', uci: 'g1f3' },
    { name: 'White castles short', before: castlingReady, from: 'e1', to: 'g1', uci: 'e1g1' },
    { name: 'White castles long', before: castlingReady, from: 'e1', to: 'c1', uci: 'e1c1' },
    { name: 'Black castles short', before: [...castlingReady, 'a2a3'], from: 'e8', to: 'g8', uci: 'e8g8' },
    { name: 'Black castles long', before: [...castlingReady, 'a2a3'], from: 'e8', to: 'c8', uci: 'e8c8' },
    { name: 'the king onto its own rook', before: castlingReady, from: 'e1', to: 'h1', uci: null },
    { name: 'an illegal move', before: [], from: 'e2', to: 'e5', uci: null },
    { name: 'no square at all', before: [], from: 'z9', to: 'e4', uci: null },
    { name: 'a promotion without a letter', before: toPromotion, from: 'b7', to: 'a8', uci: 'b7a8q' },
  ])('$name gives $uci', ({ before, from, to, uci }) => {
    const game = gameAfter(...before)
    const fen = game.fen
    expect(game.tryUserMove(from, to)).toBe(uci)
    expect(game.ply).toBe(before.length + (uci === null ? 0 : 1))
    if (uci === null) expect(game.fen).toBe(fen)
  })
})

test.each([
  { uci: 'e2e', played: false },
  { uci: 'e2e5', played: false },
  { uci: 'e2e4', played: true },
])('playUci("$uci") is $played', ({ uci, played }) => {
  const game = new PracticeGame()
  expect(game.playUci(uci)).toBe(played)
  expect(game.ply).toBe(played ? 1 : 0)
})

describe('scheduled moves', () => {
  test('a move is played after its delay and reports success', async () => {
    const game = new PracticeGame()
    const played = game.autoplay('e2e4', 550)
    await vi.advanceTimersByTimeAsync(549)
    expect(game.ply).toBe(0)
    await vi.advanceTimersByTimeAsync(1)
    expect(game.ply).toBe(1)
    await expect(played).resolves.toBe(true)
    expect(game.hasPendingMove).toBe(false)
  })

  test('two autoplay calls in a row: only the second is played; the first never reports', async () => {
    const game = new PracticeGame()
    const reports: string[] = []
    void game.autoplay('e2e4', 550).then((result) => reports.push(`first ${result}`))
    void game.autoplay('d2d4', 550).then((result) => reports.push(`second ${result}`))
    await vi.advanceTimersByTimeAsync(5000)
    expect(game.ply).toBe(1)
    expect(game.fen).toContain('3P4')
    expect(reports).toEqual(['second true'])
  })

  test.each([
    { name: 'cancelAutoplay', drop: (game: PracticeGame) => game.cancelAutoplay() },
    { name: 'reset', drop: (game: PracticeGame) => game.reset() },
    { name: 'undo', drop: (game: PracticeGame) => game.undo() },
  ])('$name drops the pending move for good', async ({ drop }) => {
    const game = gameAfter('e2e4')
    const reports: boolean[] = []
    void game.autoplay('e7e5', 550).then((result) => reports.push(result))
    const generation = game.generation
    drop(game)
    expect(game.generation).toBeGreaterThan(generation)
    await vi.advanceTimersByTimeAsync(5000)
    expect(game.hasPendingMove).toBe(false)
    expect(reports).toEqual([])
    expect(game.fen).not.toContain('4p3')
  })

  test('an illegal scheduled move reports false and changes nothing', async () => {
    const game = new PracticeGame()
    const played = game.autoplay('e2e5', 10)
    await vi.advanceTimersByTimeAsync(10)
    await expect(played).resolves.toBe(false)
    expect(game.fen).toBe(startFen)
  })
})

test('undo at ply 0 changes nothing; reset returns to the start; orientation only by setOrientation', () => {
  const game = new PracticeGame()
  const changes: number[] = []
  game.subscribe(() => changes.push(game.ply))
  game.undo()
  expect(changes).toEqual([])
  game.playUci('e2e4')
  game.setOrientation('black')
  game.reset()
  expect([game.fen, game.ply, game.orientation]).toEqual([startFen, 0, 'black'])
  expect(changes).toEqual([1, 1, 0])
})
