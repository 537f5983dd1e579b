import { useId } from 'react'
import { useBookStore } from '../board'
import { EcoBadge, LineButton } from '../ui'
import { BookStatusBanner } from './BookStatusBanner'
import { cardClass, SectionHeading } from './look'

/** Next book moves listed under "Potential Openings". */
export const maxPotentialOpenings = 8

/** Moves on the board, nothing selected: the opening they lock in, else the current position and where it can lead. */
export function FilteredView() {
  const isLocked = useBookStore((state) => state.bookState.isActiveOpeningLocked)
  const matched = useBookStore((state) => state.bookState.currentClassification ?? state.bookState.activeOpening)
  const hasNextBookMoves = useBookStore((state) => state.bookState.nextBookMoves.length > 0)
  const selectOpening = useBookStore((state) => state.selectOpening)

  return (
    <div className="flex flex-col gap-4">
      <BookStatusBanner />
      {isLocked && matched && (
        <section>
          <SectionHeading>Matched opening</SectionHeading>
          <div className="mt-1.5">
            <LineButton line={matched} subtitle="Click to study" onClick={() => selectOpening(matched.id)} />
          </div>
        </section>
      )}
      {!isLocked && <CurrentPositionPanel />}
      {isLocked && hasNextBookMoves && (
        <section>
          <SectionHeading>Next book moves</SectionHeading>
          <p className="mt-1.5 text-sm text-slate-400 italic">Select a variation to show book moves.</p>
        </section>
      )}
    </div>
  )
}

/** The position's name while no opening is locked in, and the openings its next book moves lead to. */
export function CurrentPositionPanel() {
  const isLocked = useBookStore((state) => state.bookState.isActiveOpeningLocked)
  const classification = useBookStore((state) => state.bookState.currentClassification)
  const nextBookMoves = useBookStore((state) => state.bookState.nextBookMoves)
  const selectOpening = useBookStore((state) => state.selectOpening)
  const headingId = useId()
  if (isLocked || !classification) return null

  return (
    <section aria-labelledby={headingId} className={cardClass}>
      <SectionHeading id={headingId}>Current position</SectionHeading>
      <div className="mt-2 flex min-w-0 items-center gap-2">
        <EcoBadge eco={classification.eco} />
        <span className="truncate text-lg font-semibold text-slate-50">{classification.name}</span>
      </div>
      {nextBookMoves.length > 0 && (
        <div className="mt-3">
          <SectionHeading level={4}>Potential Openings</SectionHeading>
          <ul className="mt-2 flex flex-col gap-1">
            {nextBookMoves.slice(0, maxPotentialOpenings).map((move) => (
              <li key={move.uci}>
                <button
                  type="button"
                  disabled={move.openingId === -1}
                  onClick={() => selectOpening(move.openingId)}
                  className="flex w-full items-center gap-2 rounded-md bg-slate-800/40 px-2 py-1.5 text-left text-sm hover:bg-slate-800/80 disabled:cursor-not-allowed disabled:opacity-50"
                >
                  <span className="shrink-0 text-slate-400">
                    via <span className="font-mono font-semibold text-emerald-400">{move.san}</span>
                  </span>
                  <span className="min-w-0 flex-1 truncate text-slate-200">{move.openingName}</span>
                  <EcoBadge eco={move.eco} />
                </button>
              </li>
            ))}
          </ul>
          {nextBookMoves.length > maxPotentialOpenings && (
            <p className="mt-1 text-sm text-slate-400 italic">+{nextBookMoves.length - maxPotentialOpenings} more</p>
          )}
        </div>
      )}
    </section>
  )
}
