import type { ReactNode } from 'react'
import { LineButton, SearchField, type LineButtonProps, type SearchFieldProps } from '../ui'

// The pickers' search field and line button: the page's own, in the practice dialog's look.
export function PracticeSearchInput(props: SearchFieldProps) {
  return <SearchField {...props} look="regular" />
}

export function PracticeLineButton(props: LineButtonProps) {
  return <LineButton {...props} look="plain" />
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
