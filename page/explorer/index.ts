// The explorer folder's public module: the explorer column, its slots, and the move texts that
// other screens write the same way.
export { ExplorerPanel } from './ExplorerPanel'
export { fullLineText, firstMovesText, moveLabel } from './moveText'
export { ExplorerSlotsProvider, type ExplorerSlots } from './slots'
