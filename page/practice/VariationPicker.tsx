import { useEffect, useMemo, useState } from 'react'
import { useAuthStore } from '../account'
import { useBookStore } from '../board'
import type { OpeningLine } from '../book'
import { EcoBadge } from '../ui'
import { bookLinesFor, isDrillableVariation } from './pickerLines'
import { NoMatch, PickerSection, PracticeLineButton, PracticeSearchInput } from './pickerParts'
import { usePracticeSearch } from './practiceSearch'

/** Chooses one variation line to drill. */
export function VariationPicker({ onSelect }: { onSelect: (line: OpeningLine) => void }) {
  const book = useBookStore((state) => state.book)
  const recommended = useBookStore((state) => state.recommended)
  const favoriteVariations = useAuthStore((state) => state.favoriteVariations)
  const { query, setQuery, results } = usePracticeSearch(isDrillableVariation)
  const trimmed = query.trim()
  const favoriteLines = useMemo(
    () => bookLinesFor(book, favoriteVariations.map((favorite) => favorite.variationId)),
    [book, favoriteVariations],
  )

  return (
    <div className="flex flex-col gap-3">
      <PracticeSearchInput value={query} onChange={setQuery} placeholder="Search variations…" />
      {trimmed !== '' ? (
        results.length > 0 ? (
          <div className="flex flex-col gap-2">
            {results.map((line) => (
              <PracticeLineButton
                key={line.id}
                line={line}
                subtitle="Tap to practise this variation"
                onClick={() => onSelect(line)}
              />
            ))}
          </div>
        ) : (
          <NoMatch>No variations match “{trimmed}”.</NoMatch>
        )
      ) : (
        <>
          {favoriteLines.length > 0 && (
            <PickerSection title="Favourite variations">
              {favoriteLines.map((line) => (
                <PracticeLineButton key={line.id} line={line} onClick={() => onSelect(line)} />
              ))}
            </PickerSection>
          )}
          <PickerSection title="Browse by opening">
            <BrowseByOpening openings={recommended} onSelect={onSelect} />
          </PickerSection>
        </>
      )}
    </div>
  )
}

/** One row per opening; the expanded row lists the opening's variations as the book orders them. */
function BrowseByOpening({
  openings,
  onSelect,
}: {
  openings: readonly OpeningLine[]
  onSelect: (line: OpeningLine) => void
}) {
  const repository = useBookStore((state) => state.repository)
  const [expandedOpeningId, setExpandedOpeningId] = useState<number | null>(null)
  const [expandedVariations, setExpandedVariations] = useState<readonly OpeningLine[]>([])

  // The expanded row shows the answer to its own request only.
  useEffect(() => {
    setExpandedVariations([])
    if (expandedOpeningId === null || !repository) return
    let current = true
    repository.getVariationsForOpening(expandedOpeningId).then(
      (lines) => {
        if (current) setExpandedVariations(lines)
      },
      () => {},
    )
    return () => {
      current = false
    }
  }, [expandedOpeningId, repository])

  return (
    <div className="flex flex-col gap-2">
      {openings.map((opening) => {
        const expanded = opening.id === expandedOpeningId
        return (
          <div key={opening.id} className="flex flex-col gap-1">
            <button
              type="button"
              aria-expanded={expanded}
              onClick={() => setExpandedOpeningId(expanded ? null : opening.id)}
              className="flex w-full items-center gap-2 rounded-lg bg-slate-800/60 px-3 py-2 text-left hover:bg-slate-800"
            >
              <span className="text-slate-400">{expanded ? '▾' : '▸'}</span>
              <span className="min-w-0 flex-1 truncate">{opening.name}</span>
              <EcoBadge eco={opening.eco} look="tag" />
            </button>
            {expanded &&
              (expandedVariations.length === 0 ? (
                <NoMatch>No named variations from this opening.</NoMatch>
              ) : (
                <ul className="ml-4 flex flex-col gap-1">
                  {expandedVariations.map((line) => (
                    <li key={line.id}>
                      <button
                        type="button"
                        onClick={() => onSelect(line)}
                        className="flex w-full items-center gap-2 rounded-md px-2 py-1 text-left text-sm hover:bg-slate-800"
                      >
                        <EcoBadge eco={line.eco} look="tag" size="tiny" />
                        <span className="min-w-0 truncate">{line.variation ?? line.name}</span>
                      </button>
                    </li>
                  ))}
                </ul>
              ))}
          </div>
        )
      })}
    </div>
  )
}
