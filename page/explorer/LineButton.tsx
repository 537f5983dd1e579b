import type { OpeningLine } from '../book'
import { EcoBadge } from './look'
import { firstMovesText } from './moveText'

/** A book line as one full-width button: ECO and name, an optional subtitle, its first six plies. */
export function LineButton({ line, onClick, subtitle }: { line: OpeningLine; onClick: () => void; subtitle?: string }) {
  return (
    <button
      type="button"
      onClick={onClick}
      className="block w-full rounded-lg border border-transparent bg-slate-800/50 px-3 py-2 text-left hover:border-emerald-500/40 hover:bg-slate-800"
    >
      <span className="flex min-w-0 items-center gap-2">
        <EcoBadge eco={line.eco} />
        <span className="truncate font-medium text-slate-100">{line.name}</span>
      </span>
      {subtitle !== undefined && <span className="mt-0.5 block truncate text-xs text-slate-400">{subtitle}</span>}
      {line.san.length > 0 && (
        <span className="mt-1 block truncate font-mono text-xs text-slate-400">{firstMovesText(line.san, 6)}</span>
      )}
    </button>
  )
}
