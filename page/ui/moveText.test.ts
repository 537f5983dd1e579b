import { describe, expect, test } from 'vitest'
import { firstMovesText, fullLineText, moveLabel } from './moveText'

const najdorfStart = ['e4', 'c5', 'Nf3', 'd6', 'd4', 'cxd4', 'Nxd4']

describe('move text', () => {
  test.each([
    [1, 'e4', '1. e4'],
    [2, 'c5', '1... c5'],
    [7, 'Nxd4', '4. Nxd4'],
    [20, 'O-O', '10... O-O'],
  ])('moveLabel of ply %i with %s is %s', (ply, san, label) => {
    expect(moveLabel(ply, san)).toBe(label)
  })

  test.each([
    [[], ''],
    [['e4'], '1. e4'],
    [['e4', 'c5', 'Nf3'], '1. e4 c5  2. Nf3'],
    [['e4', 'c5', 'Nf3', 'd6'], '1. e4 c5  2. Nf3 d6'],
  ])('fullLineText of %j', (moves, text) => {
    expect(fullLineText(moves)).toBe(text)
  })

  test.each([
    [[], undefined, ''],
    [['e4'], undefined, '1. e4'],
    [najdorfStart, undefined, '1. e4 c5 2. Nf3 d6 3. d4 cxd4'],
    [najdorfStart, 3, '1. e4 c5 2. Nf3'],
    [najdorfStart, 10, '1. e4 c5 2. Nf3 d6 3. d4 cxd4 4. Nxd4'],
  ])('firstMovesText of %j with n = %s', (moves, n, text) => {
    expect(firstMovesText(moves, n)).toBe(text)
  })
})
