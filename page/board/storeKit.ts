import { classifyPosition, emptyBookState, type BookIndex, type BookState } from '../book'
import type { BookStore, BookStoreFields } from './bookStore'

/** What every slice of the main store works with. */
export interface StoreKit {
  readonly get: () => BookStore
  readonly set: (changes: Partial<BookStoreFields>) => void
  /** Stores the changes with the book state of the line and selection they lead to. */
  readonly update: (changes: Partial<BookStoreFields>) => void
}

/** The fields the book state is computed from. */
type LineAndSelection = Pick<
  BookStoreFields,
  'currentSANHistory' | 'currentUCIHistory' | 'epdHistory' | 'selectedOpeningId' | 'selectedVariationId'
>

export function computeBookState(book: BookIndex | null, state: LineAndSelection): BookState {
  if (!book) return emptyBookState
  return classifyPosition(
    {
      sanHistory: state.currentSANHistory,
      uciHistory: state.currentUCIHistory,
      epdHistory: state.epdHistory,
      selectedOpeningId: state.selectedOpeningId,
      selectedVariationId: state.selectedVariationId,
    },
    book,
  )
}

export function storeKit(set: StoreKit['set'], get: StoreKit['get']): StoreKit {
  return {
    get,
    set,
    update(changes) {
      const next = { ...get(), ...changes }
      set({ ...changes, bookState: computeBookState(next.book, next) })
    },
  }
}

export const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms))
