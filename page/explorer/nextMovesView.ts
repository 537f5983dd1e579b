import { startsWithMoves, type NextBookMove, type OpeningLine } from '../book'
import type { VariationCandidate } from '../board'

/** What the "Next book moves" area shows for the displayed variation. */
export type NextMovesView =
  | { readonly kind: 'selectVariation' | 'variationEndFurther' | 'completed' }
  | { readonly kind: 'moves'; readonly moves: readonly NextBookMove[] }

/**
 * The book's next move along the displayed variation while the board follows it; once the
 * variation is played to its end, whether other lines still continue.
 */
export function nextMovesView(
  variation: OpeningLine | null,
  played: readonly string[],
  candidates: readonly VariationCandidate[],
  nextBookMoves: readonly NextBookMove[],
): NextMovesView {
  if (!variation) return { kind: 'selectVariation' }
  const n = played.length
  if (n >= variation.plyCount) return { kind: candidates.length > 0 ? 'variationEndFurther' : 'completed' }
  const follows = startsWithMoves(variation.uci, played)
  const moves = follows ? nextBookMoves.filter((move) => move.uci === variation.uci[n]) : []
  return moves.length > 0 ? { kind: 'moves', moves } : { kind: 'selectVariation' }
}
