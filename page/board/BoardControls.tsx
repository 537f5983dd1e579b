import { useBookStore } from './bookStore'

const buttonClass =
  'flex-1 rounded-md bg-slate-700 px-3 py-2 text-sm font-medium text-slate-100 hover:bg-slate-600 ' +
  'disabled:cursor-not-allowed disabled:opacity-40 disabled:hover:bg-slate-700'

/** Take back a move, start again, turn the board. Usable during a line replay, which the first two stop. */
export function BoardControls() {
  const undo = useBookStore((state) => state.undo)
  const reset = useBookStore((state) => state.reset)
  const flipBoard = useBookStore((state) => state.flipBoard)
  const hasMoves = useBookStore((state) => state.currentSANHistory.length > 0)
  const isAnimatingLine = useBookStore((state) => state.isAnimatingLine)

  return (
    <div className={`flex gap-2 transition-opacity duration-200 ${isAnimatingLine ? 'opacity-70' : ''}`}>
      <button type="button" className={buttonClass} onClick={undo} disabled={!hasMoves}>
        Undo
      </button>
      <button type="button" className={buttonClass} onClick={reset} disabled={!hasMoves}>
        Reset
      </button>
      <button type="button" className={buttonClass} onClick={flipBoard}>
        Flip Board
      </button>
    </div>
  )
}
