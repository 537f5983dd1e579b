import { useEffect, useMemo, useRef, useState, type PointerEvent } from 'react'
import { createPortal } from 'react-dom'
import { Chessboard, type ChessboardOptions } from 'react-chessboard'
import { useBookStore, type CandidateGroup } from '../board'
import type { OpeningLine } from '../book'
import { EcoBadge } from '../ui'
import { finalFenOf, previewHoverDelayMs, previewPlacement, previewWidthPx, type Point } from './finalPosition'

/** The eye of a variation row: resting the pointer on it shows the final position of the group's first line. */
export function FinalPositionPreview({ group }: { group: CandidateGroup }) {
  const line = group.item.line
  const [anchor, setAnchor] = useState<Point | null>(null)
  const pendingTimer = useRef<number | null>(null)

  const cancelTimer = () => {
    if (pendingTimer.current !== null) window.clearTimeout(pendingTimer.current)
    pendingTimer.current = null
  }
  // A row that goes away takes its pending timer with it.
  useEffect(() => cancelTimer, [])

  const onPointerEnter = (event: PointerEvent<HTMLElement>) => {
    // Where the eye is now: the popup opens there even if the list moves meanwhile.
    const box = event.currentTarget.getBoundingClientRect()
    const point = { x: box.left, y: box.top + box.height / 2 }
    cancelTimer()
    pendingTimer.current = window.setTimeout(() => {
      pendingTimer.current = null
      setAnchor(point)
    }, previewHoverDelayMs)
  }
  const onPointerLeave = () => {
    cancelTimer()
    setAnchor(null)
  }

  return (
    <span className="flex" onPointerEnter={onPointerEnter} onPointerLeave={onPointerLeave}>
      <button
        type="button"
        title="Preview final position"
        aria-label={`Preview final position of ${line.name}`}
        // The eye only previews: its click never selects the row around it.
        onClick={(event) => event.stopPropagation()}
        className="p-0.5 text-slate-400 hover:text-emerald-400"
      >
        <PreviewIcon />
      </button>
      {anchor && <PreviewPopup line={line} lineCount={group.lineCount} anchor={anchor} />}
    </span>
  )
}

const previewBoardLook = {
  allowDragging: false,
  showAnimations: false,
  // Coordinates would crowd squares this small.
  showNotation: false,
  boardStyle: { borderRadius: '0.25rem' },
  darkSquareStyle: { backgroundColor: '#475569' },
  lightSquareStyle: { backgroundColor: '#cbd5e1' },
} satisfies ChessboardOptions

function PreviewPopup({ line, lineCount, anchor }: { line: OpeningLine; lineCount: number; anchor: Point }) {
  const orientation = useBookStore((state) => state.boardOrientation)
  const fen = useMemo(() => finalFenOf(line), [line])
  if (fen === null) return null

  const { left, top } = previewPlacement(anchor, window.innerHeight)
  const options = { ...previewBoardLook, id: `preview-${line.id}`, position: fen, boardOrientation: orientation }
  // Above everything else on the page, and never in the pointer's way.
  return createPortal(
    <div
      className="pointer-events-none fixed z-50 rounded-lg border border-slate-700 bg-slate-950 p-2 shadow-2xl"
      style={{ left, top, width: previewWidthPx }}
    >
      <div className="flex min-w-0 items-center gap-1.5">
        <EcoBadge eco={line.eco} size="tiny" />
        <span className="truncate text-xs font-medium text-slate-50">{line.variation ?? line.name}</span>
      </div>
      <div className="mt-1.5">
        <Chessboard options={options} />
      </div>
      <p className="mt-1.5 text-center text-[10px] text-slate-400 italic">
        Final position{lineCount > 1 && ` · representative of ${lineCount} lines`}
      </p>
    </div>,
    document.body,
  )
}

/** An eye: an almond outline with a round pupil, in the current text colour. */
export function PreviewIcon() {
  return (
    <svg
      width="14"
      height="14"
      viewBox="0 0 14 14"
      fill="none"
      stroke="currentColor"
      strokeWidth="1.4"
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
    >
      <path d="M1 7C2.6 4 4.6 2.5 7 2.5S11.4 4 13 7C11.4 10 9.4 11.5 7 11.5S2.6 10 1 7Z" />
      <circle cx="7" cy="7" r="1.75" />
    </svg>
  )
}
