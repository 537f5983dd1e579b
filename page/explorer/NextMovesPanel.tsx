import { useId, useMemo, type KeyboardEvent } from 'react'
import { useBookStore, candidateContinuations, groupCandidates, type CandidateGroup } from '../board'
import type { NextBookMove, OpeningLine } from '../book'
import { EcoBadge } from '../ui'
import { FinalPositionPreview } from './FinalPositionPreview'
import { cardClass, SectionHeading } from './look'
import { nextMovesView } from './nextMovesView'
import { useDisplayedLines } from './useDisplayedLines'
import { useExplorerSlots } from './slots'

/** Groups listed under "Variations from here". */
export const maxVariationRows = 25
/** SAN moves of a row's move sequence shown before " …". */
export const maxSequenceSans = 3

/** What can be played from here: the displayed variation's next move, and the variations that continue. */
export function NextMovesPanel() {
  const studyVariations = useBookStore((state) => state.studyVariations)
  const played = useBookStore((state) => state.currentUCIHistory)
  const epdHistory = useBookStore((state) => state.epdHistory)
  const activeOpening = useBookStore((state) => state.bookState.activeOpening)
  const nextBookMoves = useBookStore((state) => state.bookState.nextBookMoves)
  const selectedVariationId = useBookStore((state) => state.selectedVariationId)
  const selectVariation = useBookStore((state) => state.selectVariation)
  const playNextBookMove = useBookStore((state) => state.playNextBookMove)
  const { variation } = useDisplayedLines()
  const headingId = useId()

  // Scanning the studied variations is the panel's one real cost: done again only when its inputs change.
  const candidates = useMemo(
    () => candidateContinuations(studyVariations, played, epdHistory.at(-1) ?? null, activeOpening),
    [studyVariations, played, epdHistory, activeOpening],
  )
  const groups = useMemo(() => groupCandidates(candidates), [candidates])
  const view = useMemo(
    () => nextMovesView(variation, played, candidates, nextBookMoves),
    [variation, played, candidates, nextBookMoves],
  )

  if (candidates.length === 0 && nextBookMoves.length === 0) {
    return (
      <section className={cardClass}>
        <p className="text-sm text-slate-400 italic">No further named variations from this position.</p>
      </section>
    )
  }

  const playGroup = ({ item }: CandidateGroup) => {
    const uci = item.line.uci[item.matchingPlyIndex]
    if (uci !== undefined) playNextBookMove(uci)
  }
  return (
    <section aria-labelledby={headingId} className={cardClass}>
      <SectionHeading id={headingId}>Next book moves</SectionHeading>
      <div className="mt-2">
        {view.kind === 'selectVariation' && (
          <p className="text-sm text-slate-400 italic">Select a variation to show book moves.</p>
        )}
        {view.kind === 'variationEndFurther' && (
          <p className="text-sm text-slate-300 italic">
            All current variation moves complete. Select a further variation to see more book moves.
          </p>
        )}
        {view.kind === 'moves' && variation && (
          <div className="flex flex-wrap gap-2">
            {view.moves.map((move) => (
              <NextMoveChip key={move.uci} move={move} variation={variation} onPlay={() => playNextBookMove(move.uci)} />
            ))}
          </div>
        )}
      </div>
      {groups.length > 0 && (
        <div className="mt-3">
          <SectionHeading level={4}>Variations from here</SectionHeading>
          <ul className="mt-2 flex flex-col gap-1">
            {groups.slice(0, maxVariationRows).map((group) => (
              <li key={group.item.line.id}>
                <VariationRow
                  group={group}
                  active={group.items.some((candidate) => candidate.line.id === selectedVariationId)}
                  onSelect={() => selectVariation(group.item.line.id)}
                  onPlay={() => playGroup(group)}
                />
              </li>
            ))}
          </ul>
          {groups.length > maxVariationRows && (
            <p className="mt-1 text-sm text-slate-400 italic">+{groups.length - maxVariationRows} more</p>
          )}
        </div>
      )}
    </section>
  )
}

function NextMoveChip({ move, variation, onPlay }: { move: NextBookMove; variation: OpeningLine; onPlay: () => void }) {
  return (
    <button
      type="button"
      title={`Play ${move.san} (${move.lineCount} ${move.lineCount === 1 ? 'line' : 'lines'})`}
      onClick={onPlay}
      className="inline-flex items-center gap-1 rounded-full bg-slate-800/60 px-3 py-1 text-sm hover:bg-emerald-500/15 hover:ring-1 hover:ring-emerald-500/60"
    >
      <span className="font-mono font-semibold text-emerald-400">{move.san}</span>
      <span className="text-slate-400">→ {variation.name}</span>
      {move.lineCount > 1 && <span className="text-slate-500">+{move.lineCount - 1}</span>}
    </button>
  )
}

interface VariationRowProps {
  group: CandidateGroup
  active: boolean
  onSelect: () => void
  onPlay: () => void
}

/** One group of variations: its moves from here, its name, and its buttons. The row itself selects it. */
export function VariationRow({ group, active, onSelect, onPlay }: VariationRowProps) {
  const { line, nextMoveSan, nextMoveSequenceSan: sequence } = group.item
  const { variationStar } = useExplorerSlots()
  // Only keys pressed on the row itself; the buttons inside handle their own.
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.target !== event.currentTarget || (event.key !== 'Enter' && event.key !== ' ')) return
    event.preventDefault()
    onSelect()
  }
  const look = active ? 'bg-emerald-500/15 ring-1 ring-emerald-500/60' : 'bg-slate-800/40 hover:bg-slate-800/80'
  return (
    <div
      role="button"
      tabIndex={0}
      aria-current={active ? 'true' : undefined}
      onClick={onSelect}
      onKeyDown={onKeyDown}
      className={`flex cursor-pointer items-center gap-2 rounded-md px-2 py-1.5 text-sm focus-visible:ring-2 focus-visible:ring-emerald-500 focus-visible:outline-none ${look}`}
    >
      {sequence.length > 0 && (
        <span className="shrink-0 font-mono font-semibold whitespace-nowrap text-emerald-400">
          {sequence.slice(0, maxSequenceSans).join(' → ')}
          {sequence.length > maxSequenceSans && ' …'}
        </span>
      )}
      <span className="text-slate-500">—</span>
      <span className="flex min-w-0 flex-1 items-baseline gap-1.5">
        <span className="truncate text-slate-100">{line.variation ?? line.name}</span>
        {group.lineCount > 1 && <span className="shrink-0 text-xs text-slate-400">· {group.lineCount} lines</span>}
      </span>
      <EcoBadge eco={line.eco} />
      {variationStar(line.id)}
      <FinalPositionPreview group={group} />
      <button
        type="button"
        title={`Play ${nextMoveSan ?? ''}`}
        aria-label={`Play ${nextMoveSan ?? 'next move'}`}
        onClick={(event) => {
          event.stopPropagation()
          onPlay()
        }}
        className="px-1 text-xs text-slate-400 hover:text-emerald-400"
      >
        ▶
      </button>
    </div>
  )
}
