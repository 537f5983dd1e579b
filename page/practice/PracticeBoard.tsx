import { useCallback, useMemo } from 'react'
import { Chessboard, type ChessboardOptions, type PieceDropHandlerArgs } from 'react-chessboard'
import type { Side } from './lines'

const boardLook = {
  // The widget derives its element ids from this one; the main board has its own.
  id: 'practice-board',
  animationDurationInMs: 150,
  boardStyle: { borderRadius: '0.5rem' },
  darkSquareStyle: { backgroundColor: '#475569' },
  lightSquareStyle: { backgroundColor: '#cbd5e1' },
  darkSquareNotationStyle: { color: '#cbd5e1' },
  lightSquareNotationStyle: { color: '#475569' },
} satisfies ChessboardOptions

export interface PracticeBoardProps {
  fen: string
  orientation: Side
  /** From and to squares; true keeps the move, false puts the piece back. */
  onPieceDrop: (from: string, to: string) => boolean
  draggable?: boolean
}

/** The board of the practice screens, centred and at most 440 px wide. */
export function PracticeBoard({ fen, orientation, onPieceDrop, draggable = true }: PracticeBoardProps) {
  // A drop off the board is no move at all.
  const onDrop = useCallback(
    ({ sourceSquare, targetSquare }: PieceDropHandlerArgs) =>
      targetSquare !== null && onPieceDrop(sourceSquare, targetSquare),
    [onPieceDrop],
  )
  const options = useMemo(
    () => ({ ...boardLook, position: fen, boardOrientation: orientation, allowDragging: draggable, onPieceDrop: onDrop }),
    [fen, orientation, draggable, onDrop],
  )
  return (
    <div className="mx-auto w-full max-w-[440px]">
      <Chessboard options={options} />
    </div>
  )
}

/** For boards the user only watches. */
export const refuseDrop = () => false
