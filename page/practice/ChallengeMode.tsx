import type { ReactNode } from 'react'
import { variationLabel } from './lines'
import { challengeCompletionText, createChallengeStore, sideName } from './challengeStore'
import { emeraldButtonClass, LineFault, ProgressBar, slateButtonClass, UndoButton } from './drillParts'
import { MistakePanel } from './MistakePanel'
import { OpeningPicker } from './OpeningPicker'
import { currentPracticeBook } from './practiceBook'
import { PracticeBoard } from './PracticeBoard'
import { PracticeFrame } from './PracticeFrame'
import { passProgress } from './screenState'
import { studyOnBoard } from './studyOnBoard'
import { useScreenStore } from './useScreenStore'

/** Plays one side, drawn at random, of a random variation of the chosen opening against the book. */
export function ChallengeMode({ onExit }: { onExit: () => void }) {
  const { select, actions } = useScreenStore(() => createChallengeStore(currentPracticeBook()))
  const phase = select((state) => state.phase)
  const chosenOpening = select((state) => state.chosenOpening)
  const line = select((state) => state.line)
  const userSide = select((state) => state.userSide)
  const fen = select((state) => state.fen)
  const ply = select((state) => state.ply)
  const orientation = select((state) => state.orientation)
  const drill = select((state) => state.drill)

  const frame = (children: ReactNode) => (
    <PracticeFrame title="Challenge Mode" onExit={onExit}>
      {children}
    </PracticeFrame>
  )

  if (phase === 'noVariations') {
    return frame(
      <>
        <p className="text-sm text-slate-300">This opening has no named variations to challenge. Choose another.</p>
        <button type="button" className={emeraldButtonClass} onClick={actions.backToSetup}>
          Choose another opening
        </button>
      </>,
    )
  }
  if (phase === 'setup' || !line || !chosenOpening) {
    return frame(
      <OpeningPicker
        hint="Pick an opening — you'll be given a random variation and side."
        onSelect={(opening) => void actions.pickOpening(opening)}
      />,
    )
  }
  if (phase === 'done') {
    const verdict = drill.hadMistake
      ? { text: 'Completed — but not perfect.', look: 'border-amber-500/50 bg-amber-500/10 text-amber-100' }
      : { text: 'Perfect challenge — no mistakes!', look: 'border-emerald-500/50 bg-emerald-500/10 text-emerald-100' }
    return frame(
      <>
        <div>
          <p className="font-bold">{chosenOpening.name}</p>
          <p className="mt-1 text-sm text-slate-200">
            {challengeCompletionText(userSide, variationLabel(line), drill.hadMistake)}
          </p>
        </div>
        <div className={`rounded-lg border p-3 text-sm ${verdict.look}`}>{verdict.text}</div>
        <button type="button" className={emeraldButtonClass} onClick={actions.newChallenge}>
          New Challenge
        </button>
        <button type="button" className={slateButtonClass} onClick={actions.backToSetup}>
          Choose Another Opening
        </button>
      </>,
    )
  }

  const progress = passProgress(ply, line.plyCount)
  return frame(
    <>
      <div>
        <p className="text-sm font-bold text-slate-100">{chosenOpening.name}</p>
        <p>
          Line: <span className="font-medium text-emerald-300">{variationLabel(line)}</span>
        </p>
        <p>
          You play: <span className="text-emerald-300">{sideName(userSide)}</span>
        </p>
      </div>
      {drill.lineFault !== null ? (
        <LineFault text={drill.lineFault} actionLabel="Choose Another Opening" onAction={actions.backToSetup} />
      ) : (
        <>
          <PracticeBoard
            fen={fen}
            orientation={orientation}
            onPieceDrop={actions.drop}
            draggable={!drill.mistakePending}
          />
          {drill.mistakePending ? (
            <MistakePanel
              message="That was not the book move for this challenge. Undo and try again, or study this position on the Board tab."
              onUndo={actions.retry}
              onStudy={() => studyOnBoard(line.id)}
            />
          ) : (
            <p className="text-sm text-slate-400">Challenge in progress</p>
          )}
          <div className="flex flex-col gap-1">
            <div className="flex justify-between text-sm text-slate-400">
              <span>Progress</span>
              <span className="font-mono">
                {ply} / {line.plyCount}
              </span>
            </div>
            <ProgressBar percent={progress.percent} />
          </div>
          <UndoButton disabled={ply === 0 || drill.mistakePending} onClick={actions.undo} />
        </>
      )}
    </>,
  )
}
