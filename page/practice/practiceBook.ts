import { bookStore } from '../board'
import type { BookIndex, OpeningLine, OpeningRepository } from '../book'
import type { RandomSource } from './random'

/** What a mode screen reads of the loaded book, taken from the main store when the screen is made. */
export interface PracticeBook {
  readonly repository: OpeningRepository | null
  readonly book: BookIndex | null
  readonly families: readonly OpeningLine[]
  readonly recommended: readonly OpeningLine[]
  readonly random: RandomSource
}

export function currentPracticeBook(): PracticeBook {
  const { repository, book, families, recommended } = bookStore.getState()
  return { repository, book, families, recommended, random: Math.random }
}

/** The variations of an opening that have moves, in the repository's order. */
export async function variationsWithMoves(repository: OpeningRepository, opening: OpeningLine) {
  const lines = await repository.getVariationsForOpening(opening.id)
  return lines.filter((line) => line.plyCount > 0)
}
