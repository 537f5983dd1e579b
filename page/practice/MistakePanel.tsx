import { revealOnMount } from './revealOnMount'

export interface MistakePanelProps {
  message: string
  onUndo: () => void
  onStudy: () => void
}

/** Shown while a wrong move waits to be taken back. */
export function MistakePanel({ message, onUndo, onStudy }: MistakePanelProps) {
  return (
    <div ref={revealOnMount} role="alert" className="rounded-lg border border-amber-500/50 bg-amber-500/10 p-3 text-sm text-amber-100">
      <p>{message}</p>
      <div className="mt-3 flex gap-2">
        <button
          type="button"
          onClick={onUndo}
          className="rounded-md bg-amber-600 px-3 py-1.5 text-sm font-medium text-white hover:bg-amber-500"
        >
          Undo and Try Again
        </button>
        <button
          type="button"
          onClick={onStudy}
          className="rounded-md bg-slate-700 px-3 py-1.5 text-sm font-medium text-slate-100 hover:bg-slate-600"
        >
          Study on Board
        </button>
      </div>
    </div>
  )
}
