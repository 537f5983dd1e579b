import { usePracticeStore } from './practiceStore'

/** The explorer header's "Practice" button: it opens the practice dialog. */
export function PracticeButton() {
  const openPractice = usePracticeStore((state) => state.openPractice)
  return (
    <button
      type="button"
      onClick={openPractice}
      className="rounded-md border border-emerald-500/40 bg-emerald-500/15 px-3 py-1 text-sm font-medium text-emerald-200 hover:bg-emerald-500/25"
    >
      Practice
    </button>
  )
}
