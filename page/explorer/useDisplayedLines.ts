import { useMemo } from 'react'
import { useShallow } from 'zustand/react/shallow'
import { useBookStore, displayedLines, type DisplayedLines } from '../board'

/** The opening and variation on display, derived again only when the book, book state or selection change. */
export function useDisplayedLines(): DisplayedLines {
  const inputs = useBookStore(
    useShallow((state) => ({
      book: state.book,
      bookState: state.bookState,
      selectedOpeningId: state.selectedOpeningId,
      selectedVariationId: state.selectedVariationId,
    })),
  )
  return useMemo(() => displayedLines(inputs), [inputs])
}
