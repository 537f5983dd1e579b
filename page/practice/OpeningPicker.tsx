import { useMemo } from 'react'
import { useAuthStore } from '../account'
import { useBookStore } from '../board'
import type { OpeningLine } from '../book'
import { bookLinesFor, familyLevelLine, firstLinePerFamily } from './pickerLines'
import { NoMatch, PickerSection, PracticeLineButton, PracticeSearchInput } from './pickerParts'
import { usePracticeSearch } from './practiceSearch'

/** Chooses an opening, handed over as its family-level line. */
export function OpeningPicker({ onSelect, hint }: { onSelect: (line: OpeningLine) => void; hint?: string }) {
  const book = useBookStore((state) => state.book)
  const recommended = useBookStore((state) => state.recommended)
  const favorites = useAuthStore((state) => state.favorites)
  const { query, setQuery, results } = usePracticeSearch()
  const trimmed = query.trim()
  const favoriteLines = useMemo(
    () => bookLinesFor(book, favorites.map((favorite) => favorite.openingId)),
    [book, favorites],
  )
  const select = (line: OpeningLine) => onSelect(familyLevelLine(book, line))
  const buttons = (lines: readonly OpeningLine[]) =>
    lines.map((line) => <PracticeLineButton key={line.id} line={line} onClick={() => select(line)} />)

  return (
    <div className="flex flex-col gap-3">
      {hint !== undefined && <p className="text-sm text-slate-400">{hint}</p>}
      <PracticeSearchInput value={query} onChange={setQuery} placeholder="Search openings…" />
      {trimmed !== '' ? (
        results.length > 0 ? (
          <div className="flex flex-col gap-2">{buttons(firstLinePerFamily(results))}</div>
        ) : (
          <NoMatch>No openings match “{trimmed}”.</NoMatch>
        )
      ) : (
        <>
          {favoriteLines.length > 0 && <PickerSection title="Your favourites">{buttons(favoriteLines)}</PickerSection>}
          <PickerSection title="Popular openings">{buttons(recommended)}</PickerSection>
        </>
      )}
    </div>
  )
}
