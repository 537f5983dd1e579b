import type { ReactNode } from 'react'

const looks = {
  /** A slate dimming; a panel with large corners and a deep shadow. */
  card: { backdrop: 'bg-slate-950/70', panel: 'rounded-xl shadow-2xl' },
  /** A black dimming; a panel with smaller corners and a lighter shadow. */
  prompt: { backdrop: 'bg-black/60', panel: 'rounded-lg shadow-lg' },
} as const

const placements = {
  /** The panel in the middle of the window. */
  center: 'items-center p-4',
  /** The panel near the top; the backdrop scrolls when the panel is taller than the window. */
  top: 'items-start overflow-y-auto px-4 py-10',
} as const

interface ModalFrameProps {
  /** The panel's size, spacing and inner layout. */
  panelClassName: string
  /** Called on a click on the backdrop itself, not on the panel; without it such a click does nothing. */
  onBackdropClick?: () => void
  look?: keyof typeof looks
  placement?: keyof typeof placements
  /** The dialog's name for assistive technology: the id of its heading, or a text. */
  labelledBy?: string
  label?: string
  children: ReactNode
}

/** A modal dialog: its slate panel on a dimmed backdrop that covers the whole window, above everything. */
export function ModalFrame({
  panelClassName,
  onBackdropClick,
  look = 'card',
  placement = 'center',
  labelledBy,
  label,
  children,
}: ModalFrameProps) {
  const { backdrop, panel } = looks[look]
  return (
    <div
      className={`fixed inset-0 z-50 flex justify-center ${backdrop} ${placements[placement]}`}
      onClick={(event) => {
        if (event.target === event.currentTarget) onBackdropClick?.()
      }}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby={labelledBy}
        aria-label={label}
        className={`w-full border border-slate-700 bg-slate-900 ${panel} ${panelClassName}`}
      >
        {children}
      </div>
    </div>
  )
}
