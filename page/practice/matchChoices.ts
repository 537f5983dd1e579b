import type { OpeningLine } from '../book'
import { variationLabel } from './lines'
import { shuffle, type RandomSource } from './random'

/** An opening takes part in Match Mode only when its variations carry at least this many labels. */
export const matchMinDistinctVariations = 3

export const matchChoiceCount = 4

export function distinctLabelCount(lines: readonly OpeningLine[]): number {
  return new Set(lines.map(variationLabel)).size
}

export function hasTooFewVariations(lines: readonly OpeningLine[]): boolean {
  return distinctLabelCount(lines) < matchMinDistinctVariations
}

/**
 * The answer and up to count − 1 other lines, no two with the same label, in random order. The
 * others are the first lines of each new label in a shuffle of `lines`.
 */
export function buildChoices(
  answer: OpeningLine,
  lines: readonly OpeningLine[],
  count = matchChoiceCount,
  random: RandomSource = Math.random,
): OpeningLine[] {
  const labels = new Set([variationLabel(answer)])
  const others: OpeningLine[] = []
  for (const line of shuffle(lines, random)) {
    if (others.length >= count - 1) break
    if (line.id === answer.id || labels.has(variationLabel(line))) continue
    labels.add(variationLabel(line))
    others.push(line)
  }
  return shuffle([answer, ...others], random)
}
