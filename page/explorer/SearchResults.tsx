import { useBookStore } from '../board'
import { LineButton } from '../ui'
import { useExplorerSlots } from './slots'

/** The lines found for the newest search, in the book's ranking. */
export function SearchResults() {
  const searchResults = useBookStore((state) => state.searchResults)
  const searchQuery = useBookStore((state) => state.searchQuery)
  const selectOpening = useBookStore((state) => state.selectOpening)
  const { variationStar } = useExplorerSlots()

  if (searchResults.length === 0) {
    return <p className="text-sm text-slate-400 italic">No openings match “{searchQuery.trim()}”.</p>
  }
  return (
    <ul className="flex flex-col gap-1">
      {searchResults.map((line) => (
        <li key={line.id} className="flex items-center gap-1">
          <div className="min-w-0 flex-1">
            <LineButton line={line} onClick={() => selectOpening(line.id)} />
          </div>
          {line.variation !== null && variationStar(line.id)}
        </li>
      ))}
    </ul>
  )
}
