// The explorer folder's public module: the explorer column and its slots.
export { ExplorerPanel } from './ExplorerPanel'
export { ExplorerSlotsProvider, type ExplorerSlots } from './slots'
