import { useEffect } from 'react'
import { SaveCustomOpeningButton, useAuthStore } from '../account'
import { BoardControls, ChessBoardPanel, MoveListPanel, useBookStore } from '../board'
import { ExplorerPanel, ExplorerSlotsProvider } from '../explorer'
import { explorerSlots } from './explorerSlots'
import { BookErrorScreen, LoadingScreen } from './screens'

/** Starts the book load and the session restore, and shows the loading screen, the error screen or the two columns. */
export function MainLayout() {
  const status = useBookStore((state) => state.status)
  const errorMessage = useBookStore((state) => state.errorMessage)
  const init = useBookStore((state) => state.init)
  const initAuth = useAuthStore((state) => state.initAuth)

  // The book load and the session restore run side by side; neither waits for the other.
  useEffect(() => {
    void init()
    void initAuth()
  }, [init, initAuth])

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
