// The updates folder's public module: the header button with its dialog, and the shell test.
export { UpdateDialog, type UpdateDialogProps } from './UpdateDialog'
export { UpdatesButton } from './UpdatesButton'
export { runningInShell } from './shellBridge'
export type { AvailableUpdate, UpdatePhase } from './types'
