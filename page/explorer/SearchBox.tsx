import { useBookStore } from '../board'

/** The search field; the store searches the book for every edit and keeps only the newest answer. */
export function SearchBox() {
  const searchQuery = useBookStore((state) => state.searchQuery)
  const setSearchQuery = useBookStore((state) => state.setSearchQuery)
  return (
    <div className="relative">
      <input
        type="text"
        value={searchQuery}
        onChange={(event) => setSearchQuery(event.target.value)}
        placeholder="Search openings by name, variation or ECO…"
        spellCheck={false}
        autoComplete="off"
        className="w-full rounded-md border border-slate-700 bg-slate-800 py-2 pr-9 pl-3 text-sm text-slate-100 placeholder:text-slate-500 focus:border-emerald-500 focus:ring-1 focus:ring-emerald-500 focus:outline-none"
      />
      {searchQuery !== '' && (
        <button
          type="button"
          aria-label="Clear search"
          onClick={() => setSearchQuery('')}
          className="absolute inset-y-0 right-0 flex items-center px-3 text-lg leading-none text-slate-400 hover:text-slate-200"
        >
          ×
        </button>
      )}
    </div>
  )
}
