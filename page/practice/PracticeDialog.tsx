import { useState } from 'react'
import { CloseButton, ModalFrame } from '../ui'
import { BlindMode } from './BlindMode'
import { ChallengeMode } from './ChallengeMode'
import { MatchMode } from './MatchMode'
import { practiceModes, usePracticeStore, type PracticeModeKey } from './practiceStore'

/**
 * The practice dialog, placed once for the page's lifetime. The chosen mode outlives a close by
 * "Study on Board", so that the next opening shows that mode again; "✕" forgets it.
 */
export function PracticeDialog() {
  const open = usePracticeStore((state) => state.open)
  const closePractice = usePracticeStore((state) => state.closePractice)
  const [mode, setMode] = useState<PracticeModeKey | null>(null)

  if (!open) return null
  const exit = () => setMode(null)
  const close = () => {
    setMode(null)
    closePractice()
  }
  return (
    <ModalFrame
      labelledBy="practice-heading"
      panelClassName="flex h-[88vh] max-h-[920px] max-w-[42rem] flex-col overflow-hidden text-slate-200"
    >
      <div className="flex items-center justify-between border-b border-slate-800 px-4 py-3">
        <h2 id="practice-heading" className="text-lg font-bold text-slate-100">
          Practice
        </h2>
        <CloseButton look="plain" label="Close practice" onClick={close} />
      </div>
      <div className="min-h-0 flex-1 overflow-hidden">
        {mode === null ? <ModeList onChoose={setMode} /> : <ModeScreen mode={mode} onExit={exit} />}
      </div>
    </ModalFrame>
  )
}

function ModeScreen({ mode, onExit }: { mode: PracticeModeKey; onExit: () => void }) {
  if (mode === 'blind') return <BlindMode onExit={onExit} />
  if (mode === 'match') return <MatchMode onExit={onExit} />
  return <ChallengeMode onExit={onExit} />
}

function ModeList({ onChoose }: { onChoose: (mode: PracticeModeKey) => void }) {
  return (
    <div className="h-full overflow-y-auto p-4">
      <div className="mx-auto flex max-w-[36rem] flex-col gap-3">
        <p className="text-sm text-slate-400">Actively memorise opening variations — pick a mode:</p>
        {practiceModes.map((mode) => (
          <button
            key={mode.key}
            type="button"
            onClick={() => onChoose(mode.key)}
            className="w-full rounded-xl border border-slate-700 bg-slate-800/60 p-4 text-left hover:border-emerald-600/50"
          >
            <span className="flex items-center justify-between font-bold">
              {mode.title}
              <span className="text-emerald-300">→</span>
            </span>
            <span className="mt-1 block text-sm text-slate-400">{mode.blurb}</span>
          </button>
        ))}
      </div>
    </div>
  )
}
