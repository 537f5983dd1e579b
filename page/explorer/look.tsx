// The explorer's own look: cards and section headings.
import type { ReactNode } from 'react'

/** A rounded panel with a translucent dark slate fill and a thin slate ring. */
export const cardClass = 'rounded-lg bg-slate-900/70 p-4 ring-1 ring-slate-800'

/** Small, semibold, letter-spaced grey capitals; `level` 4 for a heading inside a card's own section. */
export function SectionHeading({ id, level = 3, children }: { id?: string; level?: 3 | 4; children: ReactNode }) {
  const Heading = level === 3 ? 'h3' : 'h4'
  return (
    <Heading id={id} className="text-xs font-semibold tracking-wider text-slate-400 uppercase">
      {children}
    </Heading>
  )
}
