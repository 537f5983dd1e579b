import { commonPrefixLength, nameRanks, startsWithMoves, type OpeningLine } from '../book'

/** A book line that goes on from the current position. */
export interface VariationCandidate {
  readonly line: OpeningLine
  /** The line's SAN at the current ply; null when it has none. */
  readonly nextMoveSan: string | null
  /** The SAN moves to show for the line, from its next move on. */
  readonly nextMoveSequenceSan: readonly string[]
  /** The number of played plies: the 0-based index of the line's next move. */
  readonly matchingPlyIndex: number
  /** The line starts with exactly the played moves; false when it reaches the position by another move order. */
  readonly matchedByPrefix: boolean
}

/** Candidates that bear the same variation name and continue with the same move. */
export interface CandidateGroup {
  /** The first candidate of the group; it stands for the group. */
  readonly item: VariationCandidate
  readonly items: readonly VariationCandidate[]
  readonly lineCount: number
}

/**
 * The lines that continue from the position after `played`: those that begin with the played
 * moves, then those that reach the same position (`positionKey`) at the same ply by another move
 * order. Ordered by that, then shorter move sequence, main lines, name; otherwise as given.
 */
export function candidateContinuations(
  lines: readonly OpeningLine[],
  played: readonly string[],
  positionKey: string | null,
  displayedOpening: OpeningLine | null,
): VariationCandidate[] {
  const n = played.length
  const candidates: VariationCandidate[] = []
  for (const line of lines) {
    if (line.plyCount <= n) continue
    const matchedByPrefix = startsWithMoves(line.uci, played)
    if (!matchedByPrefix && (n === 0 || positionKey === null || line.epdPerPly[n - 1] !== positionKey)) continue
    candidates.push({
      line,
      nextMoveSan: line.san[n] ?? null,
      nextMoveSequenceSan: moveSequence(line, n, displayedOpening),
      matchingPlyIndex: n,
      matchedByPrefix,
    })
  }
  // One number per candidate orders it by all four rules at once, so the sort compares numbers.
  const rank = nameRanks(candidates.map((candidate) => candidate.line.name))
  const lengths =
    1 + candidates.reduce((longest, candidate) => Math.max(longest, candidate.nextMoveSequenceSan.length), 0)
  const keys = candidates.map(
    (candidate) =>
      ((Number(!candidate.matchedByPrefix) * lengths + candidate.nextMoveSequenceSan.length) * 2 +
        Number(!candidate.line.isMainLine)) *
        rank.size +
      rank.get(candidate.line.name)!,
  )
  return candidates
    .map((_, index) => index)
    .sort((a, b) => keys[a]! - keys[b]!)
    .map((index) => candidates[index]!)
}

/**
 * The SAN moves to show for `line` from ply index `n`: its next move alone, or, while the line
 * still follows `displayedOpening`, every move up to and including the first one that leaves it.
 */
export function moveSequence(line: OpeningLine, n: number, displayedOpening: OpeningLine | null): string[] {
  const nextMove = line.san.slice(n, n + 1)
  if (!displayedOpening || displayedOpening.id === line.id) return nextMove
  const common = commonPrefixLength(line.uci, displayedOpening.uci)
  if (common >= line.plyCount || common < n) return nextMove
  return line.san.slice(n, common + 1)
}

/** A name as the grouping compares it: trimmed and lower-cased. */
export function normalizeLabel(text: string): string {
  return text.trim().toLowerCase()
}

/**
 * Groups candidates by variation name (without the family) and next move, in the order in which
 * each group first appears; lines of different families with the same name and move share one.
 */
export function groupCandidates(candidates: readonly VariationCandidate[]): CandidateGroup[] {
  const groups = new Map<string, { item: VariationCandidate; items: VariationCandidate[] }>()
  for (const candidate of candidates) {
    const key = `${normalizeLabel(candidate.line.variation ?? candidate.line.name)}|${candidate.nextMoveSan ?? ''}`
    const group = groups.get(key)
    if (group) group.items.push(candidate)
    else groups.set(key, { item: candidate, items: [candidate] })
  }
  return [...groups.values()].map(({ item, items }) => ({ item, items, lineCount: items.length }))
}
