import { blindResultMessage, createBlindStore, sideForPhase, type CompletionMessage } from './blindStore'
import { sideName } from './challengeStore'
import { LineFault, ProgressBar, UndoButton } from './drillParts'
import { MistakePanel } from './MistakePanel'
import { PracticeBoard } from './PracticeBoard'
import { PracticeFrame } from './PracticeFrame'
import { passProgress } from './screenState'
import { studyOnBoard } from './studyOnBoard'
import { useScreenStore } from './useScreenStore'
import { VariationPicker } from './VariationPicker'

const toneLook = {
  success: { box: 'border-emerald-500/40 bg-emerald-500/10 text-emerald-100', button: 'bg-emerald-600 hover:bg-emerald-500' },
  warning: { box: 'border-amber-500/50 bg-amber-500/10 text-amber-100', button: 'bg-amber-600 hover:bg-amber-500' },
}

/** Plays a chosen variation from memory, first as White and then as Black; the line stays unnamed. */
export function BlindMode({ onExit }: { onExit: () => void }) {
  const { select: useBlind, actions } = useScreenStore(createBlindStore)
  const phase = useBlind((state) => state.phase)
  const line = useBlind((state) => state.line)
  const fen = useBlind((state) => state.fen)
  const ply = useBlind((state) => state.ply)
  const orientation = useBlind((state) => state.orientation)
  const drill = useBlind((state) => state.drill)

  if (phase === 'setup' || !line) {
    return (
      <PracticeFrame title="Blind Mode" onExit={onExit}>
        <p className="text-sm text-slate-300">
          Pick a variation, then play it entirely from memory — first as White, then as Black. The moves and the name
          stay hidden while you play.
        </p>
        <VariationPicker onSelect={actions.chooseVariation} />
      </PracticeFrame>
    )
  }

  const progress = passProgress(ply, line.plyCount)
  return (
    <PracticeFrame title="Blind Mode" onExit={onExit}>
      <div className="flex items-center justify-between">
        <span className="rounded-full bg-emerald-500/15 px-2.5 py-0.5 text-sm text-emerald-300">
          Playing as {sideName(sideForPhase(phase))}
        </span>
        <span className="font-mono text-sm text-slate-400">
          {progress.ply} / {line.plyCount} plies
        </span>
      </div>
      <ProgressBar percent={progress.percent} thin />
      {drill.lineFault !== null ? (
        <LineFault text={drill.lineFault} actionLabel="Choose Another Variation" onAction={actions.chooseAnother} />
      ) : (
        <>
          <PracticeBoard
            fen={fen}
            orientation={orientation}
            onPieceDrop={actions.drop}
            draggable={!drill.mistakePending && !drill.passEnded}
          />
          {drill.mistakePending && (
            <MistakePanel
              message="That was not the book move for this variation. Undo and try again, or study this position on the Board tab."
              onUndo={actions.retry}
              onStudy={() => studyOnBoard(line.id)}
            />
          )}
          {!drill.mistakePending && !drill.passEnded && <UndoButton disabled={ply === 0} onClick={actions.undo} />}
          {drill.passEnded && phase === 'white' && (
            <div className="rounded-lg border border-emerald-500/40 bg-emerald-500/10 p-3 text-sm text-emerald-100">
              <p>Correct! Now complete the same variation as Black.</p>
              <button
                type="button"
                onClick={actions.continueAsBlack}
                className="mt-3 rounded-md bg-emerald-600 px-3 py-1.5 text-sm font-medium text-white hover:bg-emerald-500"
              >
                Continue as Black
              </button>
            </div>
          )}
          {drill.passEnded && phase === 'black' && (
            <BlindResultPanel
              message={blindResultMessage(drill.hadMistake)}
              onPracticeAgain={actions.practiceAgain}
              onChooseAnother={actions.chooseAnother}
            />
          )}
        </>
      )}
    </PracticeFrame>
  )
}

export function BlindResultPanel({
  message,
  onPracticeAgain,
  onChooseAnother,
}: {
  message: CompletionMessage
  onPracticeAgain: () => void
  onChooseAnother: () => void
}) {
  const look = toneLook[message.tone]
  return (
    <div className={`rounded-lg border p-3 text-sm ${look.box}`}>
      <p>{message.text}</p>
      <div className="mt-3 flex gap-2">
        <button
          type="button"
          onClick={onPracticeAgain}
          className={`rounded-md px-3 py-1.5 text-sm font-medium text-white ${look.button}`}
        >
          Practice Again
        </button>
        <button
          type="button"
          onClick={onChooseAnother}
          className="rounded-md bg-slate-700 px-3 py-1.5 text-sm font-medium text-slate-100 hover:bg-slate-600"
        >
          Choose Another Variation
        </button>
      </div>
    </div>
  )
}
