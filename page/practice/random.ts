// Random draws of the practice modes. Every helper takes its source of numbers in [0, 1), so that
// tests can fix the draws; the page uses the platform's.

export type RandomSource = () => number

/** 0 when n ≤ 0, else a whole number in 0 .. n − 1, each equally likely. */
export function randomIndex(n: number, random: RandomSource = Math.random): number {
  if (n <= 0) return 0
  return Math.min(n - 1, Math.floor(random() * n))
}

/** One element, each equally likely; nothing is remembered between picks. The list is never empty. */
export function randomPick<T>(list: readonly T[], random: RandomSource = Math.random): T {
  return list[randomIndex(list.length, random)]!
}

/** A new list in random order (Fisher–Yates from the end); the given list stays as it is. */
export function shuffle<T>(list: readonly T[], random: RandomSource = Math.random): T[] {
  const result = [...list]
  for (let i = result.length - 1; i > 0; i -= 1) {
    const j = Math.floor(random() * (i + 1))
    ;[result[i], result[j]] = [result[j]!, result[i]!]
  }
  return result
}
