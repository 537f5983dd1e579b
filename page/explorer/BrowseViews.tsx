import { useId } from 'react'
import { useBookStore } from '../board'
import { LineButton } from '../ui'
import { SectionHeading } from './look'

/** The recommended openings; nothing at all when there are none. */
export function RecommendedList() {
  const recommended = useBookStore((state) => state.recommended)
  const selectOpening = useBookStore((state) => state.selectOpening)
  const headingId = useId()
  if (recommended.length === 0) return null
  return (
    <section aria-labelledby={headingId}>
      <SectionHeading id={headingId}>Recommended</SectionHeading>
      <ul className="mt-2 flex flex-col gap-1">
        {recommended.map((line) => (
          <li key={line.id}>
            <LineButton line={line} onClick={() => selectOpening(line.id)} />
          </li>
        ))}
      </ul>
    </section>
  )
}

export function BrowseHint() {
  return <p className="px-1 text-sm text-slate-400 italic">Play a move or select/search an opening book.</p>
}
