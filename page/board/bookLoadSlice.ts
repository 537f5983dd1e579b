import {
  buildBookIndex,
  startBook,
  timed,
  type BookIndex,
  type BookStart,
  type OpeningLine,
  type OpeningRepository,
} from '../book'
import { loadFailureText } from './lineErrors'
import { computeBookState, type StoreKit } from './storeKit'

export type BookStatus = 'loading' | 'ready' | 'error'

export interface BookLoadFields {
  status: BookStatus
  errorMessage: string | null
  book: BookIndex | null
  repository: OpeningRepository | null
  families: readonly OpeningLine[]
  recommended: readonly OpeningLine[]
}

export interface BookLoadActions {
  /** Loads the book, taking over `headStart` if one is given and no load is under way. */
  init(headStart?: BookStart): Promise<void>
}

export const initialBookLoadFields: BookLoadFields = {
  status: 'loading',
  errorMessage: null,
  book: null,
  repository: null,
  families: [],
  recommended: [],
}

/** Opens the book and starts the engine once, however many ask; a failed load can be tried again. */
export function bookLoadSlice(
  { get, set }: StoreKit,
  openRepository: () => Promise<OpeningRepository>,
): BookLoadFields & BookLoadActions {
  let pendingInit: Promise<void> | null = null

  async function loadBook(headStart: BookStart | undefined) {
    set({ status: 'loading', errorMessage: null })
    try {
      const start = headStart ?? startBook(openRepository)
      set(await timed('load', () => readBook(start), start.startTime))
    } catch (error) {
      set({ status: 'error', errorMessage: loadFailureText(error) })
    }
  }

  /** The fields of a loaded book, with the book state of the current line and selection. */
  async function readBook(start: BookStart) {
    const [repository] = await Promise.all([start.repository, start.engine])
    const lines = await repository.loadAllLines()
    const book = await timed('index', () => buildBookIndex(lines))
    const families = await repository.getFamilies()
    const recommended = await repository.getRecommended(5)
    const bookState = computeBookState(book, get())
    return { repository, book, families, recommended, bookState, status: 'ready' as const }
  }

  return {
    ...initialBookLoadFields,
    init(headStart) {
      if (get().status === 'ready') return Promise.resolve()
      pendingInit ??= loadBook(headStart).finally(() => {
        pendingInit = null
      })
      return pendingInit
    },
  }
}
