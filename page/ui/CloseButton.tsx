const round = 'flex items-center justify-center rounded-full text-slate-400 hover:bg-slate-800 hover:text-slate-100'

const looks = {
  /** A round "×" at the top right corner of a panel without a header. */
  corner: { mark: '×', button: `absolute top-3 right-3 h-7 w-7 ${round}` },
  /** A round "✕" at the end of a header row. */
  header: { mark: '✕', button: `h-8 w-8 ${round}` },
  /** The "✕" alone, for a header row with a line under it. */
  plain: { mark: '✕', button: 'text-slate-400 hover:text-slate-200' },
} as const

/** A dialog's close button; `label` names it for assistive technology. */
export function CloseButton({
  label,
  onClick,
  look,
}: {
  label: string
  onClick: () => void
  look: keyof typeof looks
}) {
  const { mark, button } = looks[look]
  return (
    <button type="button" aria-label={label} onClick={onClick} className={button}>
      {mark}
    </button>
  )
}
