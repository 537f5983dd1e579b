import { startFen } from '../book'
import type { CustomOpeningDraft, CustomOpeningSide } from './records'

export interface BoardLine {
  readonly currentSANHistory: readonly string[]
  readonly currentUCIHistory: readonly string[]
  readonly currentFEN: string
}

/** What saving the board's line sends, or the message that stops it. */
export function customOpeningDraft(
  typed: { name: string; description: string; side: CustomOpeningSide },
  board: BoardLine,
): CustomOpeningDraft | { message: string } {
  const name = typed.name.trim()
  if (!name) return { message: 'Please give the opening a name.' }
  return {
    name,
    description: typed.description.trim(),
    side: typed.side,
    moveSequenceSan: [...board.currentSANHistory],
    moveSequenceUci: [...board.currentUCIHistory],
    startingFen: startFen,
    finalFen: board.currentFEN,
  }
}
