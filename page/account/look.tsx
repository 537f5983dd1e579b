// The account screens' shared look: the picture or initial of a user, the plan badge, the ECO chip,
// the text buttons and the profile's sections.
import type { ReactNode } from 'react'
import { EcoBadge } from '../ui'
import type { User } from './records'

/** The first character of the name in upper case, or "?" for an empty name. */
export function avatarInitial(displayName: string): string {
  const first = Array.from(displayName)[0]
  return first ? first.toUpperCase() : '?'
}

/** The user's picture as a circle, or an emerald circle with the name's initial. */
export function UserAvatar({ user, size }: { user: User; size: 'small' | 'large' }) {
  const box = size === 'small' ? 'h-5 w-5 text-[11px]' : 'h-20 w-20 text-3xl ring-2 ring-emerald-500'
  if (user.avatarUrl) return <img src={user.avatarUrl} alt="Avatar" className={`${box} shrink-0 rounded-full object-cover`} />
  return (
    <span className={`${box} flex shrink-0 items-center justify-center rounded-full bg-emerald-600 font-bold text-white`}>
      {avatarInitial(user.displayName)}
    </span>
  )
}

/** A plan worth a badge: any other than the plain one ("free", empty or missing). */
export function paidPlan(user: User): string | null {
  const plan = user.subscriptionStatus
  return plan && plan !== 'free' ? plan : null
}

export function PlanBadge({ user }: { user: User }) {
  const plan = paidPlan(user)
  if (!plan) return null
  return (
    <span className="shrink-0 rounded bg-amber-500/15 px-1.5 py-0.5 text-[10px] font-semibold tracking-wide text-amber-300 uppercase">
      {plan}
    </span>
  )
}

/** A favourite's ECO code in a small chip, "—" when it has none. */
export function EcoChip({ eco }: { eco: string }) {
  return <EcoBadge eco={eco || '—'} look="chip" size="compact" />
}

export const textButtonClass =
  'rounded-md bg-slate-800 px-3 py-1.5 text-sm text-slate-200 hover:bg-slate-700 disabled:cursor-not-allowed disabled:opacity-40'

/** A titled list of the profile, with the italic text it shows while the list is empty. */
export function ProfileSection({
  id,
  heading,
  emptyText,
  children,
}: {
  id: string
  heading: string
  /** Shown instead of the children while the list is empty; null while it has entries. */
  emptyText: string | null
  children: ReactNode
}) {
  return (
    <section aria-labelledby={id} className="flex flex-col gap-2">
      <h3 id={id} className="font-semibold text-slate-100">
        {heading}
      </h3>
      {emptyText !== null ? <p className="text-sm text-slate-400 italic">{emptyText}</p> : children}
    </section>
  )
}
