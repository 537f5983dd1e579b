import { useCallback, useMemo } from 'react'
import { Chessboard, type ChessboardOptions, type PieceDropHandlerArgs } from 'react-chessboard'
import { BookArrowsOverlay } from './BookArrowsOverlay'
import { useBookStore } from './bookStore'

const boardLook = {
  // Several boards may share the page; the widget derives its element ids from this one.
  id: 'main-board',
  animationDurationInMs: 120,
  boardStyle: { borderRadius: '0.375rem' },
  darkSquareStyle: { backgroundColor: '#475569' },
  lightSquareStyle: { backgroundColor: '#cbd5e1' },
  // The coordinates in the other square colour, so that they read on both.
  darkSquareNotationStyle: { color: '#cbd5e1' },
  lightSquareNotationStyle: { color: '#475569' },
} satisfies ChessboardOptions

/** The main board: the store's position, whose drops become the store's moves, with the book arrows over it. */
export function ChessBoardPanel() {
  const fen = useBookStore((state) => state.currentFEN)
  const orientation = useBookStore((state) => state.boardOrientation)
  const makeMove = useBookStore((state) => state.makeMove)
  const isAnimatingLine = useBookStore((state) => state.isAnimatingLine)

  // A pawn reaching the last rank always becomes a queen. A refused move (false) sends the piece
  // back; so does a drop off the board, which is no move at all.
  const onPieceDrop = useCallback(
    ({ sourceSquare, targetSquare }: PieceDropHandlerArgs) =>
      targetSquare !== null && makeMove(sourceSquare, targetSquare, 'q'),
    [makeMove],
  )
  const options = useMemo(
    () => ({ ...boardLook, position: fen, boardOrientation: orientation, onPieceDrop }),
    [fen, orientation, onPieceDrop],
  )

  return (
    <div className="relative rounded-xl bg-slate-900/70 p-3 shadow-lg ring-1 ring-slate-800">
      <div className="relative">
        <Chessboard options={options} />
        <BookArrowsOverlay />
      </div>
      {isAnimatingLine && (
        <span className="absolute top-5 right-5 z-30 rounded-full bg-slate-950/80 px-2.5 py-1 text-xs font-medium text-emerald-300 ring-1 ring-emerald-500/50">
          Replaying line…
        </span>
      )}
    </div>
  )
}
