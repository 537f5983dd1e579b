import { useId } from 'react'
import { useBookStore } from '../board'
import { offBookMessage } from './offBookMessage'

/** Off the book, with the ways back; or every book move of the line played; or nothing. */
export function BookStatusBanner() {
  const isOffBook = useBookStore((state) => state.bookState.isOffBook)
  const isBookCompleted = useBookStore((state) => state.bookState.isBookCompleted)
  if (isOffBook) return <OffBookBanner />
  if (isBookCompleted) return <CompletionNote />
  return null
}

const slateButton = 'rounded-md bg-slate-700 px-3 py-1.5 text-sm font-medium text-slate-100 hover:bg-slate-600'

function OffBookBanner() {
  const bookState = useBookStore((state) => state.bookState)
  const sanHistory = useBookStore((state) => state.currentSANHistory)
  const undo = useBookStore((state) => state.undo)
  const reset = useBookStore((state) => state.reset)
  const returnToLastBookPosition = useBookStore((state) => state.returnToLastBookPosition)
  const badgeId = useId()

  return (
    <section aria-labelledby={badgeId} className="rounded-lg border border-amber-500/50 bg-amber-500/10 p-3">
      <span
        id={badgeId}
        className="inline-block rounded-full bg-amber-400 px-2 py-0.5 text-xs font-bold tracking-wider text-slate-950 uppercase"
      >
        ⚠ Off-Book
      </span>
      <p className="mt-2 text-amber-200">{offBookMessage(bookState, sanHistory)}</p>
      <p className="mt-1 text-xs text-amber-200/70">You can keep playing any legal move from here, or:</p>
      <div className="mt-3 flex flex-wrap gap-2">
        <button
          type="button"
          onClick={undo}
          className="rounded-md bg-amber-500 px-3 py-1.5 text-sm font-medium text-slate-950 hover:bg-amber-400"
        >
          Undo
        </button>
        <button type="button" onClick={reset} className={slateButton}>
          Reset
        </button>
        {bookState.lastBookMove && (
          <button type="button" onClick={() => returnToLastBookPosition()} className={slateButton}>
            Return to last book position
          </button>
        )}
      </div>
    </section>
  )
}

function CompletionNote() {
  const openingName = useBookStore((state) => state.bookState.completedOpeningName)
  const variationName = useBookStore((state) => state.bookState.completedVariationName)
  return (
    <p className="rounded-lg border border-emerald-500/50 bg-emerald-500/10 p-3 text-emerald-200">
      <span aria-hidden="true" className="mr-1 font-bold text-emerald-400">
        ✓
      </span>
      All book moves completed for Opening: <strong className="font-semibold">{openingName}</strong>
      {variationName !== null && (
        <>
          {' '}
          Variation: <strong className="font-semibold">{variationName}</strong>
        </>
      )}
      .
    </p>
  )
}
