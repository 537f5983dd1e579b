import type { OpeningLine } from '../book'
import { EcoBadge, type EcoBadgeLook } from './EcoBadge'
import { firstMovesText } from './moveText'

interface LineButtonLook {
  readonly button: string
  readonly name: string
  readonly subtitle: string
  readonly moves: string
  readonly badge: EcoBadgeLook
}

const looks: Readonly<Record<'accented' | 'plain', LineButtonLook>> = {
  /** A transparent border that turns emerald on hover; the subtitle is cut to one line. */
  accented: {
    button: 'border border-transparent bg-slate-800/50 hover:border-emerald-500/40',
    name: 'text-slate-100',
    subtitle: 'mt-0.5 truncate',
    moves: 'text-slate-400',
    badge: 'pill',
  },
  /** A slate fill alone, the name in the text colour around it, the subtitle wrapped; a lighter badge. */
  plain: { button: 'bg-slate-800/60', name: '', subtitle: 'mt-1', moves: 'text-slate-500', badge: 'tag' },
}

export interface LineButtonProps {
  line: OpeningLine
  onClick: () => void
  subtitle?: string
}

/** A book line as one full-width button: ECO and name, an optional subtitle, its first six plies. */
export function LineButton({
  line,
  onClick,
  subtitle,
  look = 'accented',
}: LineButtonProps & { look?: keyof typeof looks }) {
  const { button, name, subtitle: subtitleLook, moves, badge } = looks[look]
  return (
    <button
      type="button"
      onClick={onClick}
      className={`block w-full rounded-lg px-3 py-2 text-left hover:bg-slate-800 ${button}`}
    >
      <span className="flex min-w-0 items-center gap-2">
        <EcoBadge eco={line.eco} look={badge} />
        <span className={`truncate font-medium ${name}`}>{line.name}</span>
      </span>
      {subtitle !== undefined && (
        <span className={`block text-xs text-slate-400 ${subtitleLook}`}>{subtitle}</span>
      )}
      {line.san.length > 0 && (
        <span className={`mt-1 block truncate font-mono text-xs ${moves}`}>{firstMovesText(line.san)}</span>
      )}
    </button>
  )
}
