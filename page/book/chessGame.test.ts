import { beforeAll, describe, expect, it } from 'vitest'
import { loadBuiltEngine } from '../testing'
import { replayLine, playedMovesOf, startFen } from './chess'
import { ChessGame } from './chessGame'

beforeAll(loadBuiltEngine)

describe('ChessGame', () => {
  it('plays by squares and by SAN, keeps its history and takes moves back', () => {
    const game = new ChessGame()
    expect(game.moveBySquares('e2', 'e4')?.san).toBe('e4')
    expect(game.moveBySan('c5')?.uci).toBe('c7c5')
    expect(game.moveBySan('g1f3')).toBeNull() // strict by default
    expect(game.moveBySan('g1f3', 'lenient')?.san).toBe('Nf3')
    expect(game.history().map((move) => move.san)).toEqual(['e4', 'c5', 'Nf3'])

    const afterC5 = game.history()[1]!.fen
    expect(game.undo()?.san).toBe('Nf3')
    expect(game.fen()).toBe(afterC5)
    game.reset()
    expect(game.fen()).toBe(startFen)
    expect(game.history()).toEqual([])
    expect(game.undo()).toBeNull()
  })

  it('refuses illegal moves without changing', () => {
    const game = new ChessGame()
    expect(game.moveBySquares('e2', 'e5')).toBeNull()
    expect(game.moveBySquares('e7', 'e5')).toBeNull() // not Black's turn
    expect(game.fen()).toBe(startFen)
    expect(game.history()).toEqual([])
  })

  it('takes a replayed line in one step and plays on from its end', () => {
    const game = new ChessGame()
    game.moveBySan('d4')
    const replay = replayLine(['e4', 'd5', 'exd5', 'c6', 'dxc6', 'Nf6', 'cxb7', 'Nbd7'], 7)
    game.seed(playedMovesOf(replay))
    expect(game.fen()).toBe(replay.fen)
    expect(game.history().map((move) => move.san)).toEqual(replay.sanHistory)
    expect(game.moveBySquares('b7', 'a8', 'q')?.san).toBe('bxa8=Q')
    expect(game.undo()?.uci).toBe('b7a8q')
    expect(game.undo()?.san).toBe('Nbd7')
    expect(game.fen()).toBe(replay.fenHistory[6])
    game.seed([])
    expect(game.fen()).toBe(startFen)
  })
})
