import { useEffect } from 'react'
import { SaveCustomOpeningButton, useAuthStore } from '../account'
import { BoardControls, ChessBoardPanel, MoveListPanel, useBookStore } from '../board'
import { ExplorerPanel, ExplorerSlotsProvider } from '../explorer'
import { explorerSlots } from './explorerSlots'
import { BookErrorScreen, LoadingScreen } from './screens'

/** Starts the session restore, and shows the loading screen, the error screen or the two columns. */
export function MainLayout() {
  const status = useBookStore((state) => state.status)
  const errorMessage = useBookStore((state) => state.errorMessage)
  const initAuth = useAuthStore((state) => state.initAuth)

  // The session restore runs beside the book load, which the page entry has already started.
  useEffect(() => {
    void initAuth()
  }, [initAuth])

  if (status === 'loading') return <LoadingScreen />
  if (status === 'error') return <BookErrorScreen message={errorMessage} />
  return (
    <div className="flex h-screen overflow-hidden bg-slate-950">
      <section
        aria-label="Board"
        className="flex w-[560px] shrink-0 flex-col gap-3 overflow-y-auto border-r border-slate-800 p-4"
      >
        <ChessBoardPanel />
        <BoardControls />
        <SaveCustomOpeningButton />
        <MoveListPanel />
      </section>
      <section aria-label="Opening explorer" className="min-w-0 flex-1 overflow-hidden">
        <ExplorerSlotsProvider slots={explorerSlots}>
          <ExplorerPanel />
        </ExplorerSlotsProvider>
      </section>
    </div>
  )
}
