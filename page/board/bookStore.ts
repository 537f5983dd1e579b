import { useStore } from 'zustand'
import { createStore, type StoreApi } from 'zustand/vanilla'
import { openOpeningRepository, type OpeningRepository } from '../book'
import { bookLoadSlice, type BookLoadActions, type BookLoadFields } from './bookLoadSlice'
import { lineSlice, type LineActions, type LineFields } from './lineSlice'
import { replaySlice, type ReplayActions, type ReplayFields } from './replaySlice'
import { selectionSlice, type SelectionActions, type SelectionFields } from './selectionSlice'
import { storeKit } from './storeKit'

export type { BookStatus } from './bookLoadSlice'
export type { BoardOrientation } from './lineSlice'
export { stepDelayMs } from './replaySlice'

export type BookStoreFields = BookLoadFields & LineFields & SelectionFields & ReplayFields
export type BookStoreActions = BookLoadActions & LineActions & SelectionActions & ReplayActions
export type BookStore = BookStoreFields & BookStoreActions

/**
 * The page's main state, one store of four slices: the loaded book, the line on the main board,
 * the explorer's search and selection, and line replay with autoplay.
 */
export function createBookStore(openRepository: () => Promise<OpeningRepository> = openOpeningRepository) {
  return createStore<BookStore>()((set, get) => {
    const kit = storeKit(set, get)
    const line = lineSlice(kit, { afterMove: () => replay.scheduleAutoplay() })
    const selection = selectionSlice(kit, { stopAutoplay: () => replay.stopAutoplay() })
    const replay = replaySlice(kit, { board: line.board, requestStudyVariations: selection.requestStudyVariations })
    return { ...bookLoadSlice(kit, openRepository), ...line.slice, ...selection.slice, ...replay.slice }
  })
}

/** The page's one main store. */
export const bookStore: StoreApi<BookStore> = createBookStore()

/** Subscribes a component to one field of the main store, or to a value derived from it. */
export function useBookStore<T>(selector: (state: BookStore) => T): T {
  return useStore(bookStore, selector)
}
