import { useBookStore } from '../board'
import { SearchField } from '../ui'

/** The search field; the store searches the book for every edit and keeps only the newest answer. */
export function SearchBox() {
  const searchQuery = useBookStore((state) => state.searchQuery)
  const setSearchQuery = useBookStore((state) => state.setSearchQuery)
  return (
    <SearchField
      value={searchQuery}
      onChange={setSearchQuery}
      placeholder="Search openings by name, variation or ECO…"
    />
  )
}
