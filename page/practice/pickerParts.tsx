import type { ReactNode } from 'react'
import type { OpeningLine } from '../book'
import { firstMovesText } from '../explorer'

export function PracticeSearchInput({
  value,
  onChange,
  placeholder,
}: {
  value: string
  onChange: (text: string) => void
  placeholder: string
}) {
  return (
    <div className="relative">
      <input
        type="text"
        value={value}
        placeholder={placeholder}
        onChange={(event) => onChange(event.target.value)}
        className="w-full rounded-md border border-slate-700 bg-slate-800 px-3 py-2 pr-8 text-sm text-slate-100 placeholder:text-slate-500 focus:border-emerald-500 focus:outline focus:outline-emerald-500"
      />
      {value !== '' && (
        <button
          type="button"
          aria-label="Clear search"
          onClick={() => onChange('')}
          className="absolute top-1/2 right-2 -translate-y-1/2 text-slate-400 hover:text-slate-200"
        >
          ×
        </button>
      )}
    </div>
  )
}

export function PracticeEcoBadge({ eco, tiny = false }: { eco: string; tiny?: boolean }) {
  return (
    <span
      className={`shrink-0 rounded bg-slate-700 px-1.5 py-0.5 font-mono text-emerald-300 ${tiny ? 'text-[10px]' : 'text-xs'}`}
    >
      {eco}
    </span>
  )
}

export function PracticeLineButton({
  line,
  subtitle,
  onClick,
}: {
  line: OpeningLine
  subtitle?: string
  onClick: () => void
}) {
  return (
    <button
      type="button"
      onClick={onClick}
      className="flex w-full flex-col gap-1 rounded-lg bg-slate-800/60 px-3 py-2 text-left hover:bg-slate-800"
    >
      <span className="flex min-w-0 items-center gap-2">
        <PracticeEcoBadge eco={line.eco} />
        <span className="truncate font-medium">{line.name}</span>
      </span>
      {subtitle !== undefined && <span className="text-xs text-slate-400">{subtitle}</span>}
      {line.san.length > 0 && (
        <span className="truncate font-mono text-xs text-slate-500">{firstMovesText(line.san)}</span>
      )}
    </button>
  )
}

export function PickerSection({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section aria-label={title} className="flex flex-col gap-2">
      <h4 className="text-xs font-semibold tracking-widest text-slate-400 uppercase">{title}</h4>
      {children}
    </section>
  )
}

export function NoMatch({ children }: { children: ReactNode }) {
  return <p className="text-sm text-slate-500 italic">{children}</p>
}
