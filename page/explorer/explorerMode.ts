import { isSearching, isStudying, type StudyInputs } from '../board'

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
