// The explorer's shared look: cards, ECO badges and section headings.
import type { ReactNode } from 'react'

/** A rounded panel with a translucent dark slate fill and a thin slate ring. */
export const cardClass = 'rounded-lg bg-slate-900/70 p-4 ring-1 ring-slate-800'

/** The ECO code in emerald monospace on a dark slate pill; `tiny` sets it at 10 px. */
export function EcoBadge({ eco, tiny = false }: { eco: string; tiny?: boolean }) {
  return (
    <span
      className={`shrink-0 rounded-full bg-slate-800 px-2 py-0.5 font-mono text-emerald-400 ${tiny ? 'text-[10px]' : 'text-xs'}`}
    >
      {eco}
    </span>
  )
}

/** Small, semibold, letter-spaced grey capitals; `level` 4 for a heading inside a card's own section. */
export function SectionHeading({ id, level = 3, children }: { id?: string; level?: 3 | 4; children: ReactNode }) {
  const Heading = level === 3 ? 'h3' : 'h4'
  return (
    <Heading id={id} className="text-xs font-semibold tracking-wider text-slate-400 uppercase">
      {children}
    </Heading>
  )
}
