// Pieces the two drilling screens share.

/** A progress bar with an emerald fill that changes its width smoothly. */
export function ProgressBar({ percent, thin = false }: { percent: number; thin?: boolean }) {
  return (
    <div
      role="progressbar"
      aria-valuenow={percent}
      aria-valuemin={0}
      aria-valuemax={100}
      className={`w-full overflow-hidden rounded-full bg-slate-800 ${thin ? 'h-1' : 'h-2'}`}
    >
      <div className="h-full rounded-full bg-emerald-500 transition-[width]" style={{ width: `${percent}%` }} />
    </div>
  )
}

/** Why a line cannot be drilled or played back, with the way back to its setup. */
export function LineFault({ text, actionLabel, onAction }: { text: string; actionLabel: string; onAction: () => void }) {
  return (
    <div role="alert" className="rounded-lg border border-rose-500/50 bg-rose-500/10 p-3 text-sm text-rose-100">
      <p>{text}</p>
      <button
        type="button"
        onClick={onAction}
        className="mt-3 rounded-md bg-slate-700 px-3 py-1.5 text-sm font-medium text-slate-100 hover:bg-slate-600"
      >
        {actionLabel}
      </button>
    </div>
  )
}

export function UndoButton({ disabled, onClick }: { disabled: boolean; onClick: () => void }) {
  return (
    <button
      type="button"
      disabled={disabled}
      onClick={onClick}
      className="self-start rounded-md bg-slate-800 px-3 py-1.5 text-sm text-slate-200 hover:bg-slate-700 disabled:cursor-not-allowed disabled:opacity-40"
    >
      Undo
    </button>
  )
}

export const emeraldButtonClass =
  'w-full rounded-md bg-emerald-600 px-3 py-2 text-sm font-semibold text-white hover:bg-emerald-500'
export const slateButtonClass =
  'w-full rounded-md bg-slate-700 px-3 py-2 text-sm font-semibold text-slate-100 hover:bg-slate-600'
