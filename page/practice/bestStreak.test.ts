import { describe, expect, test } from 'vitest'
import { bestStreakKey, parseBestStreak, readBestStreak, recordBestStreak, type StreakStorage } from './bestStreak'

describe('reading the stored best streak', () => {
  test.each([
    { text: '5', best: 5 },
    { text: '12abc', best: 12 },
    { text: '  7', best: 7 },
    { text: '+8', best: 8 },
    { text: '007', best: 7 },
    { text: 'abc', best: 0 },
    { text: '0', best: 0 },
    { text: '-3', best: 0 },
    { text: '', best: 0 },
    { text: null, best: 0 },
    { text: '1.9', best: 1 },
    { text: '9007199254740993', best: Number.MAX_SAFE_INTEGER },
    { text: '9'.repeat(400), best: Number.MAX_SAFE_INTEGER },
  ])('$text reads as $best', ({ text, best }) => {
    expect(parseBestStreak(text)).toBe(best)
  })
})

/** A storage whose every call fails, as a locked-down web view's does. */
const failingStorage = (): StreakStorage => ({
  getItem: () => {
    throw new Error('storage refused')
  },
  setItem: () => {
    throw new Error('storage refused')
  },
})

test('a storage that fails reads 0 and a record returns the streak itself', () => {
  expect(readBestStreak(failingStorage)).toBe(0)
  expect(recordBestStreak(3, failingStorage)).toBe(3)
  expect(bestStreakKey).toBe('diduvirazir.practice.match.bestStreak')
})
