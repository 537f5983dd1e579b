import { isSearching, isStudying, type StudyInputs } from '../board'
import type { OpeningLine } from '../book'

/** Which body the explorer panel shows. */
export type ExplorerMode = 'offBook' | 'search' | 'study' | 'filtered' | 'browse'

export interface ExplorerModeInputs extends StudyInputs {
  readonly currentSANHistory: readonly string[]
}

/** The first that applies: off book, a search typed, an opening studied, moves on the board, browsing. */
export function explorerMode(state: ExplorerModeInputs): ExplorerMode {
  if (state.bookState.isOffBook) return 'offBook'
  if (isSearching(state)) return 'search'
  if (isStudying(state)) return 'study'
  if (state.currentSANHistory.length > 0) return 'filtered'
  return 'browse'
}

export interface ExplorerViewInputs extends ExplorerModeInputs {
  readonly searchResults: readonly OpeningLine[]
}

/**
 * What the body shows within its mode: the search's results, or the studied opening. The body
 * opens a new view, or a new search's results, at its top.
 */
export function explorerViewSubject(state: ExplorerViewInputs): unknown {
  switch (explorerMode(state)) {
    case 'search':
      return state.searchResults
    case 'study':
      return state.selectedOpeningId
    default:
      return null
  }
}
