import { useMemo } from 'react'
import { useShallow } from 'zustand/react/shallow'
import { BookArrowShape } from './BookArrowShape'
import { arrowInputsOf, bookArrows, type ArrowSource } from './bookArrows'
import { useBookStore, type BookStore } from './bookStore'

/** The book-move arrows over the main board while the user has switched them on. */
export function BookArrowsOverlay() {
  const showOverlay = useBookStore((state) => state.showOverlay)
  // Switched off, nothing below is mounted: no subscription, no work on any change of the store.
  return showOverlay ? <BookArrowsLayer /> : null
}

const arrowSource = (state: BookStore): ArrowSource => ({
  currentFEN: state.currentFEN,
  currentUCIHistory: state.currentUCIHistory,
  epdHistory: state.epdHistory,
  bookState: state.bookState,
  studyVariations: state.studyVariations,
  selectedOpeningId: state.selectedOpeningId,
  selectedVariationId: state.selectedVariationId,
  book: state.book,
  searchQuery: state.searchQuery,
})

function BookArrowsLayer() {
  // The same object for as long as none of its fields changes, so the arrows are chosen again
  // only then; turning the board only redraws them.
  const source = useBookStore(useShallow(arrowSource))
  const orientation = useBookStore((state) => state.boardOrientation)
  const arrows = useMemo(() => bookArrows(arrowInputsOf(source)), [source])
  if (arrows.length === 0) return null
  return (
    <svg viewBox="0 0 8 8" aria-hidden="true" className="pointer-events-none absolute inset-0 z-20 h-full w-full">
      {arrows.map((arrow) => (
        <BookArrowShape key={arrow.uci} arrow={arrow} orientation={orientation} />
      ))}
    </svg>
  )
}
