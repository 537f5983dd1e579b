import type { ReactNode } from 'react'

export interface PracticeFrameProps {
  title: string
  onExit: () => void
  children: ReactNode
}

/** The frame of every mode screen: "← Modes" and the mode's name above a scrolling body. */
export function PracticeFrame({ title, onExit, children }: PracticeFrameProps) {
  return (
    <div className="flex h-full min-h-0 flex-col">
      <div className="flex items-center gap-3 border-b border-slate-800 px-4 py-2">
        <button
          type="button"
          aria-label="Back to practice modes"
          onClick={onExit}
          className="shrink-0 rounded-md px-2 py-1 text-sm text-slate-300 hover:bg-slate-800"
        >
          ← Modes
        </button>
        <h3 className="min-w-0 flex-1 truncate font-bold">{title}</h3>
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto p-4">
        <div className="mx-auto flex max-w-[36rem] flex-col gap-4">{children}</div>
      </div>
    </div>
  )
}
