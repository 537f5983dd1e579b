// The board folder's public module: the main store, the main board with its controls and move
// list, and what the board and the explorer both derive from the line on the board.
export { BoardControls } from './BoardControls'
export { bookStore, createBookStore, useBookStore, type BookStore } from './bookStore'
export {
  candidateContinuations,
  groupCandidates,
  type CandidateGroup,
  type VariationCandidate,
} from './candidates'
export { ChessBoardPanel } from './ChessBoardPanel'
export { displayedLines, isSearching, isStudying, type DisplayedLines, type StudyInputs } from './displayedLines'
export { MoveListPanel } from './MoveListPanel'
export { MovePairs } from './MovePairs'
