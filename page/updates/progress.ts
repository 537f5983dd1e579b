/** A download event on the install command's channel. */
export type DownloadEvent =
  | { event: 'Started'; data?: { contentLength?: number | null } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished'; data?: unknown }

/** What the bar shows of one download: the stated total, the bytes so far and the percentage. */
export interface DownloadProgress {
  total: number
  downloaded: number
  percent: number
}

export const noProgress: DownloadProgress = { total: 0, downloaded: 0, percent: 0 }

/**
 * The next state of the bar. Without a stated size it stays at 0 until the download finishes; a
 * body longer than stated shows 100 once the stated size is passed.
 */
export function nextProgress(progress: DownloadProgress, event: DownloadEvent): DownloadProgress {
  switch (event.event) {
    case 'Started':
      return { ...progress, total: event.data?.contentLength ?? 0 }
    case 'Progress': {
      const downloaded = progress.downloaded + event.data.chunkLength
      const percent = progress.total === 0 ? 0 : Math.min(100, Math.round((downloaded / progress.total) * 100))
      return { ...progress, downloaded, percent }
    }
    case 'Finished':
      return { ...progress, percent: 100 }
  }
}
