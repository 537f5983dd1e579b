import type { OpeningLine } from '../book'
import type { StoreKit } from './storeKit'

export interface SelectionFields {
  selectedOpeningId: number | null
  selectedVariationId: number | null
  searchQuery: string
  searchResults: readonly OpeningLine[]
  studyVariations: readonly OpeningLine[]
}

export interface SelectionActions {
  setSearchQuery(text: string): void
  selectOpening(id: number): void
  selectVariation(id: number): void
  returnToBrowseMode(): void
}

export const initialSelectionFields: SelectionFields = {
  selectedOpeningId: null,
  selectedVariationId: null,
  searchQuery: '',
  searchResults: [],
  studyVariations: [],
}

/** What the slice tells the rest of the store: a new selection ends any autoplay on its way. */
export interface SelectionEvents {
  readonly stopAutoplay: () => void
}

/** The explorer's search and the selected opening and variation, with the studied opening's variations. */
export function selectionSlice({ get, set, update }: StoreKit, events: SelectionEvents) {
  let searchGeneration = 0

  /** Asks the book for an opening's variations, kept while that opening is still the selected one. */
  function requestStudyVariations(openingId: number) {
    get()
      .repository?.getVariationsForOpening(openingId)
      .then(
        (variations) => {
          if (get().selectedOpeningId === openingId) set({ studyVariations: variations })
        },
        () => {},
      )
  }

  const slice: SelectionFields & SelectionActions = {
    ...initialSelectionFields,

    setSearchQuery(text) {
      set({ searchQuery: text })
      const { repository } = get()
      if (!repository) return
      // Any answer still on its way is for an older text.
      const generation = ++searchGeneration
      const query = text.trim()
      if (query === '') {
        set({ searchResults: [] })
        return
      }
      repository.search(query).then(
        (results) => {
          if (generation === searchGeneration) set({ searchResults: results })
        },
        () => {},
      )
    },

    selectOpening(id) {
      const { book } = get()
      const line = book?.byId.get(id)
      let openingId = id
      let variationId: number | null = null
      if (book && line && line.variation !== null) {
        const root =
          book.byFamilyRoot.get(line.family) ?? (line.parentId === null ? undefined : book.byId.get(line.parentId))
        if (root && root !== line) {
          openingId = root.id
          variationId = id
        }
      }
      events.stopAutoplay()
      // The search is cleared below, so an answer still on its way has no text to belong to.
      searchGeneration += 1
      update({
        selectedOpeningId: openingId,
        selectedVariationId: variationId,
        searchQuery: '',
        searchResults: [],
        clickedMoveIndex: null,
        lineError: null,
        autoplayWhite: false,
        autoplayBlack: false,
      })
      requestStudyVariations(openingId)
    },

    selectVariation(id) {
      const { studyVariations, bookState } = get()
      const holds = (lines: readonly OpeningLine[]) => lines.some((line) => line.id === id)
      if (!holds(studyVariations) && !holds(bookState.availableVariations)) return
      events.stopAutoplay()
      update({ selectedVariationId: id, lineError: null, autoplayWhite: false, autoplayBlack: false })
    },

    returnToBrowseMode() {
      get().cancelActiveAnimation()
      // As in selectOpening: the search is cleared, and so is any answer still on its way.
      searchGeneration += 1
      update({
        selectedOpeningId: null,
        selectedVariationId: null,
        searchQuery: '',
        searchResults: [],
        studyVariations: [],
        clickedMoveIndex: null,
        lineError: null,
        autoplayWhite: false,
        autoplayBlack: false,
      })
    },
  }
  return { slice, requestStudyVariations }
}
