import type { BookIndex, BookState, OpeningLine } from '../book'

/** The opening and the variation that the explorer panels and the board's arrows treat as the line on display. */
export interface DisplayedLines {
  readonly opening: OpeningLine | null
  readonly variation: OpeningLine | null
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

export interface StudyInputs {
  readonly bookState: BookState
  readonly searchQuery: string
  readonly selectedOpeningId: number | null
}

/** A search text of more than blanks, which the explorer answers before anything else on book. */
export function isSearching(state: Pick<StudyInputs, 'searchQuery'>): boolean {
  return state.searchQuery.trim() !== ''
}

/**
 * The selected opening is studied: the moves are still in the book and no search is typed. The
 * explorer then lists the opening's variations, and the board's arrows follow them.
 */
export function isStudying(state: StudyInputs): boolean {
  return !state.bookState.isOffBook && !isSearching(state) && state.selectedOpeningId !== null
}
