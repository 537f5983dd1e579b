import { Fragment, useLayoutEffect, useRef } from 'react'
import { useBookStore } from '../board'
import { explorerMode, explorerViewSubject, type ExplorerMode } from './explorerMode'
import { BookStatusBanner } from './BookStatusBanner'
import { BrowseHint, RecommendedList } from './BrowseViews'
import { ErrorBanner } from './ErrorBanner'
import { FilteredView } from './FilteredView'
import { SearchBox } from './SearchBox'
import { SearchResults } from './SearchResults'
import { StudyView } from './StudyView'
import { useExplorerSlots } from './slots'

/** The right-hand column: the header with its switches and the search box, then the body of the current mode. */
export function ExplorerPanel() {
  const mode = useBookStore(explorerMode)
  const subject = useBookStore(explorerViewSubject)
  const lineError = useBookStore((state) => state.lineError)
  const { headerControls } = useExplorerSlots()
  const body = useRef<HTMLDivElement>(null)
  // One body scrolls across the views: a new one would otherwise open at the offset of the last.
  useLayoutEffect(() => {
    body.current?.scrollTo({ top: 0 })
  }, [mode, subject])

  return (
    <div className="flex h-full flex-col">
      <header className="border-b border-slate-800 p-4">
        <div className="flex items-center justify-between gap-3">
          <h2 className="text-xl font-bold text-slate-50">Opening Books</h2>
          <div className="flex items-center gap-3">
            <OverlaySwitch />
            {headerControls}
          </div>
        </div>
        <div className="mt-3">
          <SearchBox />
        </div>
      </header>
      <div ref={body} className="flex min-h-0 flex-1 flex-col gap-4 overflow-y-auto p-4">
        {/* Mounted only while there is an error, so that a dismissed banner is forgotten once it clears. */}
        {lineError !== null && <ErrorBanner message={lineError} />}
        {/* A new mode mounts a new body: whatever a body holds for the moment (an open preview) ends with it. */}
        <Fragment key={mode}>
          <ModeBody mode={mode} />
        </Fragment>
      </div>
    </div>
  )
}

function ModeBody({ mode }: { mode: ExplorerMode }) {
  switch (mode) {
    case 'browse':
      return (
        <>
          <RecommendedList />
          <BrowseHint />
        </>
      )
    case 'search':
      return <SearchResults />
    case 'filtered':
      return <FilteredView />
    case 'study':
      return <StudyView />
    case 'offBook':
      return <BookStatusBanner />
  }
}

/** The "Show Overlay" switch for the book-move arrows on the main board. */
function OverlaySwitch() {
  const showOverlay = useBookStore((state) => state.showOverlay)
  const setShowOverlay = useBookStore((state) => state.setShowOverlay)
  return (
    <label className="flex cursor-pointer items-center gap-2 text-sm text-slate-300">
      <input
        type="checkbox"
        className="accent-emerald-500"
        checked={showOverlay}
        onChange={(event) => setShowOverlay(event.target.checked)}
      />
      Show Overlay
    </label>
  )
}
