import type { BookState } from '../book'
import { moveLabel } from '../ui'

type OffBookFacts = Pick<BookState, 'offBookAtPly' | 'lastBookMove' | 'lastBookOpening' | 'lastBookVariation'>

/**
 * "Off-Book after 4. h4. Last book move: 3... a6 in Ruy Lopez: Morphy Defense.": the move that left
 * the book, then the last one still in it and the deepest named line it belongs to, when known.
 */
export function offBookMessage(state: OffBookFacts, sanHistory: readonly string[]): string {
  const ply = state.offBookAtPly
  const san = ply !== null && ply >= 1 && ply <= sanHistory.length ? sanHistory[ply - 1] : undefined
  let message = ply !== null && san !== undefined ? `Off-Book after ${moveLabel(ply, san)}.` : 'Off-Book.'
  const last = state.lastBookMove
  if (last) {
    message += ` Last book move: ${moveLabel(last.ply, last.san)}`
    const name = state.lastBookVariation?.name ?? state.lastBookOpening?.name
    if (name !== undefined) message += ` in ${name}`
    message += '.'
  }
  return message
}
