// The pill is the page's ECO badge; the others are set where a dark pill would not stand out.
const looks = {
  /** A dark slate pill. */
  pill: 'rounded-full bg-slate-800 px-2 text-emerald-400',
  /** A lighter tag, for slate buttons. */
  tag: 'rounded bg-slate-700 px-1.5 text-emerald-300',
  /** A dark chip, for slate rows. */
  chip: 'rounded bg-slate-800 px-1.5 text-emerald-400',
} as const

const sizes = { small: 'text-xs', compact: 'text-[11px]', tiny: 'text-[10px]' } as const

export type EcoBadgeLook = keyof typeof looks

/** An ECO code in small emerald monospace on a slate badge. */
export function EcoBadge({
  eco,
  look = 'pill',
  size = 'small',
}: {
  eco: string
  look?: EcoBadgeLook
  size?: keyof typeof sizes
}) {
  return <span className={`shrink-0 py-0.5 font-mono ${looks[look]} ${sizes[size]}`}>{eco}</span>
}
