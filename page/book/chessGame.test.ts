import { beforeAll, describe, expect, it } from 'vitest'
import { loadBuiltEngine } from '../testing'
import { startFen } from './chess'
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
    expect(game.pieceAt('f3')).toEqual({ color: 'w', type: 'n' })

    const afterC5 = game.history()[1]!.fen
    expect(game.undo()?.san).toBe('Nf3')
    expect(game.fen()).toBe(afterC5)
    game.reset()
    expect(game.fen()).toBe(startFen)
    expect(game.history()).toEqual([])
    expect(game.undo()).toBeNull()
  })

  it('refuses illegal moves and malformed FENs without changing', () => {
    const game = new ChessGame()
    expect(game.moveBySquares('e2', 'e5')).toBeNull()
    expect(game.moveBySquares('e7', 'e5')).toBeNull() // not Black's turn
    expect(game.load('8/8/8 w - - 0 1')).toBe(false)
    expect(game.fen()).toBe(startFen)
    expect(game.pieceAt('i9')).toBeNull()
  })

  it('starts again from a loaded position and resets to the start position', () => {
    const game = new ChessGame()
    game.moveBySan('d4')
    expect(game.load('8/4P1k1/8/8/8/8/8/4K3 w - - 0 1')).toBe(true)
    expect(game.history()).toEqual([])
    expect(game.moveBySquares('e7', 'e8', 'q')?.uci).toBe('e7e8q')
    expect(game.undo()?.san).toBe('e8=Q')
    expect(game.fen()).toBe('8/4P1k1/8/8/8/8/8/4K3 w - - 0 1')
    game.reset()
    expect(game.fen()).toBe(startFen)
  })
})
