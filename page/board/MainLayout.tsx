import { useEffect } from 'react'
import { ExplorerPanel } from '../explorer/ExplorerPanel'
import { BoardControls } from './BoardControls'
import { useBookStore } from './bookStore'
import { ChessBoardPanel } from './ChessBoardPanel'
import { MoveListPanel } from './MoveListPanel'
import { BookErrorScreen, LoadingScreen } from './screens'

/** Starts the book load and shows the loading screen, the error screen or the two columns. */
export function MainLayout() {
  const status = useBookStore((state) => state.status)
  const errorMessage = useBookStore((state) => state.errorMessage)
  const init = useBookStore((state) => state.init)

  useEffect(() => {
    void init()
  }, [init])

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
        <MoveListPanel />
      </section>
      <section aria-label="Opening explorer" className="min-w-0 flex-1 overflow-hidden">
        <ExplorerPanel />
      </section>
    </div>
  )
}
