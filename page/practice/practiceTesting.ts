// The practice modes' tests on the real book and engine (loaded by the caller through the test
// support), with draws the test chooses.
import { afterEach, beforeAll, beforeEach, vi } from 'vitest'
import { buildBookIndex, type OpeningLine, type OpeningRepository } from '../book'
import type { PracticeBook } from './practiceBook'
import type { RandomSource } from './random'

export interface LoadedBook {
  readonly lines: readonly OpeningLine[]
  /** A mode's view of the loaded book, drawing from `random`. */
  with(random: RandomSource): PracticeBook
  /** The book line of that id; throws for an id the book does not hold. */
  line(id: number): OpeningLine
}

/** How the test support loads the built engine and opens the built book. */
export interface BuiltParts {
  loadEngine(): Promise<void>
  openBook(): Promise<OpeningRepository>
}

export async function loadPracticeBook(parts: BuiltParts): Promise<LoadedBook> {
  await parts.loadEngine()
  const repository = await parts.openBook()
  const lines = await repository.loadAllLines()
  const book = buildBookIndex(lines)
  const families = await repository.getFamilies()
  const recommended = await repository.getRecommended(5)
  return {
    lines,
    with: (random) => ({ repository, book, families, recommended, random }),
    line(id) {
      const line = book.byId.get(id)
      if (!line) throw new Error(`The book holds no line ${id}.`)
      return line
    },
  }
}

/** A source that returns the given draws in turn, over and over. */
export function draws(...values: number[]): RandomSource {
  let next = 0
  return () => values[next++ % values.length]!
}

/**
 * Loads the book once for the suite that calls this and runs each of its tests on fake timers;
 * the returned function gives the book while the tests run.
 */
export function practiceBookForSuite(parts: BuiltParts): () => LoadedBook {
  let book: LoadedBook | undefined
  beforeAll(async () => {
    book = await loadPracticeBook(parts)
  })
  beforeEach(() => {
    vi.useFakeTimers()
  })
  afterEach(() => {
    vi.useRealTimers()
  })
  return () => book!
}
