import { startsWithMoves, type BookIndex } from '../book'

export interface AutoplayInputs {
  readonly book: BookIndex | null
  readonly selectedVariationId: number | null
  readonly currentUCIHistory: readonly string[]
  readonly autoplayWhite: boolean
  readonly autoplayBlack: boolean
}

/**
 * The selected variation's next move when autoplay is on for the side to move and the board
 * still follows the variation; null otherwise. A selected opening alone is never autoplayed.
 */
export function dueAutoplayMove(state: AutoplayInputs): string | null {
  const line = state.selectedVariationId === null ? undefined : state.book?.byId.get(state.selectedVariationId)
  if (!line) return null
  const played = state.currentUCIHistory
  if (played.length >= line.plyCount || !startsWithMoves(line.uci, played)) return null
  const whiteToMove = played.length % 2 === 0
  if (!(whiteToMove ? state.autoplayWhite : state.autoplayBlack)) return null
  return line.uci[played.length] ?? null
}
