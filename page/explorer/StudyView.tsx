import { useBookStore } from '../board'
import { BookStatusBanner } from './BookStatusBanner'
import { LineDetails } from './LineDetails'
import { NextMovesPanel } from './NextMovesPanel'
import { OpeningCard } from './OpeningCard'
import { useDisplayedLines } from './useDisplayedLines'
import { VariationCard, VariationPlaceholder } from './VariationCard'

/** The studied opening, its displayed variation, what follows from here and the current line's details. */
export function StudyView() {
  const returnToBrowseMode = useBookStore((state) => state.returnToBrowseMode)
  const classification = useBookStore((state) => state.bookState.currentClassification)
  const { opening, variation } = useDisplayedLines()
  const showsOtherPosition = classification !== null && classification.id !== opening?.id && classification.id !== variation?.id

  // The children stand directly in the panel body, which spaces them.
  return (
    <>
      <button
        type="button"
        onClick={returnToBrowseMode}
        className="self-start rounded-md border border-slate-700 px-3 py-1.5 text-sm text-slate-300 hover:border-slate-600 hover:bg-slate-800 hover:text-slate-100"
      >
        ← Browse openings
      </button>
      {showsOtherPosition && (
        <p className="text-sm text-slate-400">
          Current position: <span className="text-slate-200">{classification.name}</span>
        </p>
      )}
      <OpeningCard />
      {variation ? <VariationCard variation={variation} mainLine={opening} /> : <VariationPlaceholder />}
      <NextMovesPanel />
      <BookStatusBanner />
      <LineDetails />
    </>
  )
}
