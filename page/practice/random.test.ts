import { describe, expect, test } from 'vitest'
import { draws } from './practiceTesting'
import { randomIndex, randomPick, shuffle } from './random'

const justBelowOne = 1 - Number.EPSILON / 2

describe('randomIndex', () => {
  test.each([
    { n: 0, draw: 0.5, index: 0 },
    { n: -3, draw: 0.9, index: 0 },
    { n: 1, draw: 0.99, index: 0 },
    { n: 4, draw: 0, index: 0 },
    { n: 4, draw: 0.5, index: 2 },
    { n: 4, draw: 0.7499, index: 2 },
    { n: 4, draw: justBelowOne, index: 3 },
    { n: 3, draw: 1, index: 2 },
  ])('n $n with the draw $draw gives $index', ({ n, draw, index }) => {
    expect(randomIndex(n, draws(draw))).toBe(index)
  })
})

test('randomPick takes the element at the drawn index and can repeat it', () => {
  const random = draws(0.5, 0.5, 0)
  expect([randomPick(['a', 'b', 'c'], random), randomPick(['a', 'b', 'c'], random)]).toEqual(['b', 'b'])
  expect(randomPick(['a', 'b', 'c'], random)).toBe('a')
})

describe('shuffle', () => {
  test.each([
    { name: 'empty', list: [] as number[], random: draws(0.3), order: [] as number[] },
    { name: 'one element', list: [7], random: draws(0.3), order: [7] },
    // i = 2: j = ⌊0 × 3⌋ = 0; i = 1: j = ⌊0 × 2⌋ = 0.
    { name: 'low draws', list: [1, 2, 3], random: draws(0), order: [2, 3, 1] },
    // Every j equal to i leaves the order.
    { name: 'high draws', list: [1, 2, 3, 4], random: draws(justBelowOne), order: [1, 2, 3, 4] },
    // i = 3: j = 2; i = 2: j = 1; i = 1: j = 0.
    { name: 'mixed draws', list: [1, 2, 3, 4], random: draws(0.5, 0.5, 0.2), order: [4, 1, 2, 3] },
  ])('$name: a new list in Fisher–Yates order', ({ list, random, order }) => {
    const before = [...list]
    const shuffled = shuffle(list, random)
    expect(shuffled).toEqual(order)
    expect(shuffled).not.toBe(list)
    expect(list).toEqual(before)
  })
})
