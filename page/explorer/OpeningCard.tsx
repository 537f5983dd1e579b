import { useBookStore } from '../board'
import { commonPrefixLength } from '../book'
import { EcoBadge } from '../ui'
import { openingBookHeading } from './headings'
import { LineMoves } from './LineMoves'
import { cardClass, SectionHeading } from './look'
import { useDisplayedLines } from './useDisplayedLines'
import { useExplorerSlots } from './slots'

/** The line on display (the variation when there is one) and the studied opening's main line. */
export function OpeningCard() {
  const { opening, variation } = useDisplayedLines()
  const playedSan = useBookStore((state) => state.currentSANHistory)
  const clickedMoveIndex = useBookStore((state) => state.clickedMoveIndex)
  const jumpToLineMove = useBookStore((state) => state.jumpToLineMove)
  const { openingStar } = useExplorerSlots()
  const header = variation ?? opening

  if (!header) {
    return (
      <section className={cardClass}>
        <p className="text-sm text-slate-400 italic">No matching opening yet — play a move or pick one from the list.</p>
      </section>
    )
  }
  return (
    <section className={cardClass}>
      <div className="flex items-center gap-2">
        <EcoBadge eco={header.eco} />
        <h3 className="min-w-0 text-lg font-semibold text-slate-50">{header.name}</h3>
        <div className="ml-auto">{openingStar(header.id)}</div>
      </div>
      {opening && opening.san.length > 0 && (
        <div className="mt-3 flex flex-col gap-2">
          <h4 className="font-semibold text-emerald-300">{openingBookHeading(opening.name)}</h4>
          <SectionHeading level={4}>Main line</SectionHeading>
          <LineMoves
            line={opening}
            playedSan={playedSan}
            clickedMoveIndex={clickedMoveIndex}
            onMoveClick={(plyIndex) => void jumpToLineMove(opening.id, plyIndex)}
          />
          <p className="text-xs text-slate-400">
            {Math.min(commonPrefixLength(opening.san, playedSan), opening.plyCount)} / {opening.plyCount} moves played
          </p>
        </div>
      )}
    </section>
  )
}
