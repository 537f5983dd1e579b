import { useBookStore } from '../board'
import { firstDifference, type OpeningLine } from '../book'
import { EcoBadge, moveLabel } from '../ui'
import { variationHeading } from './headings'
import { LineMoves } from './LineMoves'
import { cardClass } from './look'
import { useExplorerSlots } from './slots'

/** The displayed variation: its moves, where it leaves the main line, and the autoplay switches. */
export function VariationCard({ variation, mainLine }: { variation: OpeningLine; mainLine: OpeningLine | null }) {
  const playedSan = useBookStore((state) => state.currentSANHistory)
  const clickedMoveIndex = useBookStore((state) => state.clickedMoveIndex)
  const jumpToLineMove = useBookStore((state) => state.jumpToLineMove)
  const { variationStar } = useExplorerSlots()

  return (
    <section className={cardClass}>
      <div className="flex items-center gap-2">
        <h3 className="min-w-0 font-semibold text-emerald-300">
          {variationHeading(variation.variation ?? variation.name)}
        </h3>
        <EcoBadge eco={variation.eco} />
        {variationStar(variation.id)}
      </div>
      <div className="mt-2">
        <LineMoves
          line={variation}
          playedSan={playedSan}
          clickedMoveIndex={clickedMoveIndex}
          onMoveClick={(plyIndex) => void jumpToLineMove(variation.id, plyIndex)}
        />
      </div>
      {mainLine && <p className="mt-3 text-xs text-slate-400 italic">{divergenceNote(variation, mainLine)}</p>}
      <AutoplayToggles />
    </section>
  )
}

function divergenceNote(variation: OpeningLine, mainLine: OpeningLine): string {
  const at = firstDifference(variation.san, mainLine.san)
  if (at === -1) return 'Continues the main line.'
  return `Diverges from the main line at ${moveLabel(at + 1, variation.san[at]!)}.`
}

/** Let the store answer with the selected variation's moves for White, for Black, or both. */
export function AutoplayToggles() {
  const autoplayWhite = useBookStore((state) => state.autoplayWhite)
  const autoplayBlack = useBookStore((state) => state.autoplayBlack)
  const setAutoplayWhite = useBookStore((state) => state.setAutoplayWhite)
  const setAutoplayBlack = useBookStore((state) => state.setAutoplayBlack)
  const toggles = [
    { label: 'Autoplay White Moves', checked: autoplayWhite, onChange: setAutoplayWhite },
    { label: 'Autoplay Black Moves', checked: autoplayBlack, onChange: setAutoplayBlack },
  ]
  return (
    <div className="mt-3 flex flex-wrap gap-x-5 gap-y-2 border-t border-slate-800 pt-2.5">
      {toggles.map(({ label, checked, onChange }) => (
        <label key={label} className="flex cursor-pointer items-center gap-2 text-sm text-slate-300">
          <input
            type="checkbox"
            className="accent-emerald-500"
            checked={checked}
            onChange={(event) => onChange(event.target.checked)}
          />
          {label}
        </label>
      ))}
    </div>
  )
}

export function VariationPlaceholder() {
  return (
    <section className="rounded-lg bg-slate-900/40 p-3 ring-1 ring-slate-800/60">
      <h3 className="font-semibold text-slate-300">Variation:</h3>
      <p className="mt-1 text-sm text-slate-400 italic">Select a variation below to view book moves.</p>
    </section>
  )
}
