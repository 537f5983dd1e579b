import { useId, useMemo } from 'react'
import { useBookStore } from '../board'
import { fullLineText } from '../ui'
import { cardClass, SectionHeading } from './look'

/** Name, ECO, family, source and length of the current line, and its moves in full. */
export function LineDetails() {
  const bookState = useBookStore((state) => state.bookState)
  const selectedVariationId = useBookStore((state) => state.selectedVariationId)
  const headingId = useId()
  // The selected variation while it still lies ahead of the moves, else the line the moves locked in.
  const line = useMemo(
    () =>
      (selectedVariationId !== null &&
        bookState.availableVariations.find((variation) => variation.id === selectedVariationId)) ||
      bookState.activeVariation ||
      bookState.activeOpening,
    [bookState, selectedVariationId],
  )
  if (!line) return null

  const rows = [
    { label: 'Name', value: line.name, look: 'text-slate-50' },
    { label: 'ECO', value: line.eco, look: 'font-mono text-emerald-400' },
    { label: 'Family', value: line.family, look: 'text-slate-300' },
    { label: 'Source', value: line.source, look: 'text-slate-400' },
    { label: 'Plies', value: line.plyCount, look: 'text-slate-300' },
  ]
  return (
    <section aria-labelledby={headingId} className={cardClass}>
      <SectionHeading id={headingId}>Line details</SectionHeading>
      <dl className="mt-2 grid grid-cols-[auto_1fr] gap-x-3 gap-y-1 text-sm">
        {rows.map(({ label, value, look }) => (
          <div key={label} className="contents">
            <dt className="text-slate-400">{label}</dt>
            <dd className={look}>{value}</dd>
          </div>
        ))}
      </dl>
      {line.san.length > 0 && (
        <div className="mt-3">
          <p className="text-xs text-slate-400">Full line</p>
          <p className="font-mono text-sm whitespace-pre-wrap text-slate-200">{fullLineText(line.san)}</p>
        </div>
      )}
    </section>
  )
}
