import { describe, expect, test } from 'vitest'
import { commonPrefixLength, firstDifference, startsWithMoves } from './moveLists'

describe('comparing move lists', () => {
  test.each([
    { a: [], b: [], prefix: 0, difference: -1, aStartsB: true, bStartsA: true },
    { a: ['e4'], b: [], prefix: 0, difference: -1, aStartsB: true, bStartsA: false },
    { a: ['e4', 'e5', 'Nf3'], b: ['e4', 'e5', 'Nf3'], prefix: 3, difference: -1, aStartsB: true, bStartsA: true },
    { a: ['e4', 'e5'], b: ['e4', 'e5', 'Nf3', 'Nc6'], prefix: 2, difference: -1, aStartsB: false, bStartsA: true },
    { a: ['e4', 'e5', 'Nf3', 'Nc6'], b: ['e4', 'c5'], prefix: 1, difference: 1, aStartsB: false, bStartsA: false },
    { a: ['a3', 'e5', 'Nc3'], b: ['Nc3'], prefix: 0, difference: 0, aStartsB: false, bStartsA: false },
    // Texts are compared exactly: a check mark makes a different move text.
    { a: ['e4', 'e5', 'Qh5', 'Nc6', 'Bc4', 'Nf6', 'Qxf7#'], b: ['e4', 'e5', 'Qh5', 'Nc6', 'Bc4', 'Nf6', 'Qxf7'], prefix: 6, difference: 6, aStartsB: false, bStartsA: false },
  ])('$a against $b', ({ a, b, prefix, difference, aStartsB, bStartsA }) => {
    expect(commonPrefixLength(a, b)).toBe(prefix)
    expect(commonPrefixLength(b, a)).toBe(prefix)
    expect(firstDifference(a, b)).toBe(difference)
    expect(firstDifference(b, a)).toBe(difference)
    expect(startsWithMoves(a, b)).toBe(aStartsB)
    expect(startsWithMoves(b, a)).toBe(bStartsA)
  })
})
