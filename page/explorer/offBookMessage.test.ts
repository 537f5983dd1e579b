import { describe, expect, test } from 'vitest'
import type { OpeningLine } from '../book'
import { offBookMessage } from './offBookMessage'

const named = (name: string) => ({ name }) as OpeningLine
const ruyLopezMoves = ['e4', 'e5', 'Nf3', 'Nc6', 'Bb5', 'a6', 'h4']

describe('offBookMessage', () => {
  test.each([
    {
      case: 'the move that left the book, the last book move and its variation',
      state: { offBookAtPly: 7, lastBookMove: { san: 'a6', ply: 6 }, lastBookOpening: named('Ruy Lopez'), lastBookVariation: named('Ruy Lopez: Morphy Defense') },
      moves: ruyLopezMoves,
      message: 'Off-Book after 4. h4. Last book move: 3... a6 in Ruy Lopez: Morphy Defense.',
    },
    {
      case: 'the opening’s name when the line has no variation',
      state: { offBookAtPly: 3, lastBookMove: { san: 'e5', ply: 2 }, lastBookOpening: named('King’s Pawn Game'), lastBookVariation: null },
      moves: ['e4', 'e5', 'h4'],
      message: 'Off-Book after 2. h4. Last book move: 1... e5 in King’s Pawn Game.',
    },
    {
      case: 'no name known',
      state: { offBookAtPly: 3, lastBookMove: { san: 'e5', ply: 2 }, lastBookOpening: null, lastBookVariation: null },
      moves: ['e4', 'e5', 'h4'],
      message: 'Off-Book after 2. h4. Last book move: 1... e5.',
    },
    {
      case: 'no last book move',
      state: { offBookAtPly: 1, lastBookMove: null, lastBookOpening: null, lastBookVariation: null },
      moves: ['Na3'],
      message: 'Off-Book after 1. Na3.',
    },
    {
      case: 'a ply beyond the moves played',
      state: { offBookAtPly: 4, lastBookMove: { san: 'e5', ply: 2 }, lastBookOpening: named('King’s Pawn Game'), lastBookVariation: null },
      moves: ['e4', 'e5', 'h4'],
      message: 'Off-Book. Last book move: 1... e5 in King’s Pawn Game.',
    },
    {
      case: 'no ply at all',
      state: { offBookAtPly: null, lastBookMove: null, lastBookOpening: null, lastBookVariation: null },
      moves: [],
      message: 'Off-Book.',
    },
  ])('$case', ({ state, moves, message }) => {
    expect(offBookMessage(state, moves)).toBe(message)
  })
})
