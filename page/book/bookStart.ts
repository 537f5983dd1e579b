import { loadEngine } from './engine'
import { openOpeningRepository, type OpeningRepository } from './repository'
import { timed } from './timed'

/** The slow first steps of loading the book, begun together: the book opened, the engine started. */
export interface BookStart {
  /** When they began, on the page's clock. */
  readonly startTime: number
  readonly repository: Promise<OpeningRepository>
  readonly engine: Promise<void>
}

/**
 * Begins opening the book and starting the engine, so that a page can set them going before the
 * rest of its code has loaded and hand them to whoever finishes the load.
 */
export function startBook(openRepository: () => Promise<OpeningRepository> = openOpeningRepository): BookStart {
  const startTime = performance.now()
  const start = { startTime, repository: openRepository(), engine: timed('start engine', () => loadEngine()) }
  // The one that takes the start over reports a failure; until then it is no unhandled rejection.
  for (const step of [start.repository, start.engine]) step.catch(() => {})
  return start
}
