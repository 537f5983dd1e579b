import { useBookStore } from './bookStore'
import { MovePairs } from './MovePairs'

/** The moves played on the main board as numbered pairs, the last one highlighted. */
export function MoveListPanel() {
  const moves = useBookStore((state) => state.currentSANHistory)

  const sanOf = (ply: number) => {
    const isLast = ply === moves.length - 1
    return (
      <span
        aria-current={isLast ? 'true' : undefined}
        className={isLast ? 'rounded bg-emerald-500/20 px-1 font-bold text-emerald-200' : 'text-slate-200'}
      >
        {moves[ply]}
      </span>
    )
  }

  return (
    <section aria-labelledby="move-list-heading" className="rounded-lg bg-slate-900/70 p-4 ring-1 ring-slate-800">
      <h2 id="move-list-heading" className="text-xs font-semibold tracking-wider text-slate-400 uppercase">
        Current Moves Played
      </h2>
      {moves.length === 0 ? (
        <p className="mt-2 text-sm text-slate-500 italic">(no moves yet)</p>
      ) : (
        <MovePairs
          plies={moves.length}
          move={sanOf}
          className="mt-2 flex flex-wrap gap-x-3 gap-y-1 font-mono text-sm"
        />
      )}
    </section>
  )
}
