// The updates folder's public module: the header button with its dialog.
export { UpdateDialog, type UpdateDialogProps } from './UpdateDialog'
export { UpdatesButton } from './UpdatesButton'
export type { AvailableUpdate, UpdatePhase } from './types'
