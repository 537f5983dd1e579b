import { MovePairs } from '../board'
import { commonPrefixLength, type OpeningLine } from '../book'
import { moveLabel } from '../ui'

interface LineMovesProps {
  line: OpeningLine
  playedSan: readonly string[]
  clickedMoveIndex: number | null
  onMoveClick: (plyIndex: number) => void
}

/**
 * A line's moves as buttons in numbered pairs: those already played in emerald, the current one
 * (the clicked move, else the last played one) marked.
 */
export function LineMoves({ line, playedSan, clickedMoveIndex, onMoveClick }: LineMovesProps) {
  const moves = line.san
  if (moves.length === 0) return <p className="text-sm text-slate-400 italic">No moves in this line.</p>

  const played = commonPrefixLength(moves, playedSan)
  const highlighted =
    clickedMoveIndex !== null && clickedMoveIndex >= 0 && clickedMoveIndex < moves.length
      ? clickedMoveIndex
      : played - 1
  const button = (ply: number) => (
    <LineMoveButton
      ply={ply}
      san={moves[ply]!}
      completed={ply < played}
      highlighted={ply === highlighted}
      onClick={() => onMoveClick(ply)}
    />
  )

  return (
    <div>
      <MovePairs plies={moves.length} move={button} className="flex flex-wrap gap-x-2 gap-y-1.5 font-mono text-sm" />
      <MoveLegend />
    </div>
  )
}

interface LineMoveButtonProps {
  /** 0-based. */
  ply: number
  san: string
  completed: boolean
  highlighted: boolean
  onClick: () => void
}

export function LineMoveButton({ ply, san, completed, highlighted, onClick }: LineMoveButtonProps) {
  const look = completed ? 'font-semibold text-emerald-300' : 'text-slate-400 hover:text-slate-200'
  const mark = highlighted ? 'bg-emerald-500/20 ring-1 ring-emerald-400' : ''
  return (
    <button
      type="button"
      aria-label={moveLabel(ply + 1, san)}
      aria-current={highlighted ? 'true' : undefined}
      onClick={onClick}
      className={`rounded px-1 hover:bg-slate-700 focus-visible:ring-2 focus-visible:ring-emerald-500 focus-visible:outline-none ${look} ${mark}`}
    >
      {san}
    </button>
  )
}

const legend = [
  { word: 'played', swatch: 'bg-emerald-400' },
  { word: 'current', swatch: 'bg-emerald-400 ring-1 ring-emerald-200' },
  { word: 'upcoming', swatch: 'bg-slate-500' },
]

function MoveLegend() {
  return (
    <div className="mt-2 flex items-center gap-3 text-[11px] text-slate-500">
      {legend.map(({ word, swatch }) => (
        <span key={word} className="flex items-center gap-1">
          <span className={`h-2 w-2 rounded-sm ${swatch}`} />
          {word}
        </span>
      ))}
    </div>
  )
}
