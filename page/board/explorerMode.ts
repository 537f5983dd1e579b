import type { BookIndex } from '../book/bookIndex'
import type { BookState } from '../book/classifier'
import type { OpeningLine } from '../book/openingLine'

/** Which body the explorer panel shows. */
export type ExplorerMode = 'offBook' | 'search' | 'study' | 'filtered' | 'browse'

/** The opening and the variation that the explorer panels and the board's arrows treat as the line on display. */
export interface DisplayedLines {
  readonly opening: OpeningLine | null
  readonly variation: OpeningLine | null
}

export interface ExplorerModeInputs {
  readonly bookState: BookState
  readonly searchQuery: string
  readonly selectedOpeningId: number | null
  readonly currentSANHistory: readonly string[]
}

/** The first that applies: off book, a search typed, an opening studied, moves on the board, browsing. */
export function explorerMode(state: ExplorerModeInputs): ExplorerMode {
  if (state.bookState.isOffBook) return 'offBook'
  if (state.searchQuery.trim() !== '') return 'search'
  if (state.selectedOpeningId !== null) return 'study'
  if (state.currentSANHistory.length > 0) return 'filtered'
  return 'browse'
}

export interface DisplayedLinesInputs {
  readonly book: BookIndex | null
  readonly bookState: BookState
  readonly selectedOpeningId: number | null
  readonly selectedVariationId: number | null
}

/**
 * The selected opening, else the one the moves locked in. A variation that the moves locked in
 * wins over the selected one as long as it belongs to the displayed opening's family.
 */
export function displayedLines(state: DisplayedLinesInputs): DisplayedLines {
  const lineOf = (id: number | null) => (id === null ? null : (state.book?.byId.get(id) ?? null))
  const opening = lineOf(state.selectedOpeningId) ?? state.bookState.activeOpening
  const locked = state.bookState.activeVariation
  const variation =
    locked && opening && locked.family === opening.family ? locked : lineOf(state.selectedVariationId)
  return { opening, variation }
}
