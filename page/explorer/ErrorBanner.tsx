import { useState } from 'react'

/** The explorer's error text, until the user closes it. */
export function ErrorBanner({ message }: { message: string }) {
  const [dismissed, setDismissed] = useState(false)
  if (dismissed) return null
  return (
    <div
      role="alert"
      className="flex items-start gap-3 rounded-lg border border-amber-500/50 bg-amber-500/10 px-3 py-2 text-sm text-amber-200"
    >
      <p className="min-w-0 flex-1">{message}</p>
      <button
        type="button"
        aria-label="Dismiss"
        onClick={() => setDismissed(true)}
        className="text-base leading-none text-amber-400 hover:text-amber-200"
      >
        ×
      </button>
    </div>
  )
}
