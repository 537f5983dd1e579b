// The pieces the account dialog's forms are made of.
import type { ReactNode } from 'react'
import type { AuthModalMode } from './authStore'
import { useAuthStore } from './authStore'

export function DialogCard({
  title,
  subtitle,
  footer,
  children,
}: {
  title: string
  subtitle?: string
  footer?: ReactNode
  children: ReactNode
}) {
  return (
    <>
      <h2 className="pr-8 text-xl font-bold text-slate-50">{title}</h2>
      {subtitle && <p className="mt-1 text-sm text-slate-400">{subtitle}</p>}
      <div className="mt-5">{children}</div>
      {footer && <div className="mt-5 flex flex-col gap-1 text-center text-sm text-slate-400">{footer}</div>}
    </>
  )
}

export function FormField({
  label,
  id,
  type,
  autoComplete,
  value,
  error,
  autoFocus,
  onChange,
}: {
  label: string
  id: string
  type: 'email' | 'password' | 'text'
  autoComplete: string
  value: string
  error: string | null
  autoFocus: boolean
  onChange: (value: string) => void
}) {
  return (
    <div className="flex flex-col gap-1">
      <label htmlFor={id} className="text-sm font-medium text-slate-300">
        {label}
      </label>
      <input
        id={id}
        type={type}
        autoComplete={autoComplete}
        autoFocus={autoFocus}
        value={value}
        onChange={(event) => onChange(event.target.value)}
        aria-invalid={error !== null}
        className="rounded-md border border-slate-700 bg-slate-950 px-3 py-2 text-sm text-slate-100 outline-none focus:border-emerald-500"
      />
      {error && <p className="text-xs text-rose-400">{error}</p>}
    </div>
  )
}

export function SubmitButton({ label }: { label: string }) {
  const busy = useAuthStore((state) => state.authBusy)
  return (
    <button
      type="submit"
      disabled={busy}
      className="w-full rounded-md bg-emerald-600 px-3 py-2 text-sm font-semibold text-white hover:bg-emerald-500 disabled:cursor-not-allowed disabled:opacity-60"
    >
      {busy ? 'Please wait…' : label}
    </button>
  )
}

export function ErrorBox() {
  const authError = useAuthStore((state) => state.authError)
  if (!authError) return null
  return (
    <p role="alert" className="rounded-md border border-rose-500/40 bg-rose-500/10 px-3 py-2 text-sm text-rose-200">
      {authError}
    </p>
  )
}

export function SuccessBox({ children }: { children: ReactNode }) {
  return (
    <p role="status" className="rounded-md border border-emerald-500/40 bg-emerald-500/10 px-3 py-2 text-sm text-emerald-200">
      {children}
    </p>
  )
}

export function LinkButton({ to, children }: { to: AuthModalMode; children: ReactNode }) {
  const openAuthModal = useAuthStore((state) => state.openAuthModal)
  return (
    <button type="button" className="font-semibold text-emerald-400 hover:text-emerald-300" onClick={() => openAuthModal(to)}>
      {children}
    </button>
  )
}
