/** Where the update flow stands. */
export type UpdatePhase = 'idle' | 'checking' | 'available' | 'uptodate' | 'error' | 'downloading'

/** The check command's answer when there is a newer release. */
export interface AvailableUpdate {
  rid: number
  currentVersion: string
  version: string
  date: string | null
  body: string | null
  rawJson: unknown
}
