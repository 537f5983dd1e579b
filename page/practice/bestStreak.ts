// Match Mode's best streak, kept in the web view's local storage between runs.

export const bestStreakKey = 'diduvirazir.practice.match.bestStreak'

/** The storage calls the best streak needs; the page's local storage unless a caller gives another. */
export type StreakStorage = Pick<Storage, 'getItem' | 'setItem'>

function pageStorage(): StreakStorage {
  return window.localStorage
}

/**
 * The whole number at the start of the stored text ("12abc" is 12; blanks and a sign may lead),
 * or 0 when that is missing or not above 0. A number beyond what the streak counter holds exactly
 * reads as the largest it does, so that a streak of that size is neither lost nor misread.
 */
export function parseBestStreak(text: string | null): number {
  const match = /^\s*([+-]?)(\d+)/.exec(text ?? '')
  if (!match || match[1] === '-') return 0
  const value = Number(match[2])
  return value > 0 ? Math.min(value, Number.MAX_SAFE_INTEGER) : 0
}

/** The stored best streak; 0 when there is none or the storage cannot be read. */
export function readBestStreak(storage: () => StreakStorage = pageStorage): number {
  try {
    return parseBestStreak(storage().getItem(bestStreakKey))
  } catch {
    return 0
  }
}

/** Keeps the larger of the stored best and `streak`, and returns it; a failed write is ignored. */
export function recordBestStreak(streak: number, storage: () => StreakStorage = pageStorage): number {
  const best = Math.max(readBestStreak(storage), streak)
  try {
    storage().setItem(bestStreakKey, String(best))
  } catch {
    // The best streak is shown all the same; it only will not survive the run.
  }
  return best
}
