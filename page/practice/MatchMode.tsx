import type { ReactNode } from 'react'
import type { OpeningLine } from '../book'
import { emeraldButtonClass, LineFault, slateButtonClass } from './drillParts'
import { variationLabel } from './lines'
import { createMatchStore, matchSpeeds, type MatchState } from './matchStore'
import { OpeningPicker } from './OpeningPicker'
import { currentPracticeBook } from './practiceBook'
import { PracticeBoard, refuseDrop } from './PracticeBoard'
import { PracticeFrame } from './PracticeFrame'
import { revealOnMount } from './revealOnMount'
import { useScreenStore } from './useScreenStore'

/** Plays a variation on a board the user cannot touch; the user then names it among the choices. */
export function MatchMode({ onExit }: { onExit: () => void }) {
  const { select, actions } = useScreenStore(() => createMatchStore(currentPracticeBook()))
  const phase = select((state) => state.phase)
  const fixedOpening = select((state) => state.fixedOpening)
  const loadFailed = select((state) => state.loadFailed)

  const frame = (children: ReactNode) => (
    <PracticeFrame title="Match Mode" onExit={onExit}>
      {children}
    </PracticeFrame>
  )

  switch (phase) {
    case 'setup':
      return frame(
        <>
          <p className="text-sm text-slate-300">
            Pick an opening to be quizzed on its variations — or use random openings.
          </p>
          <OpeningPicker
            hint="You'll get random variations from this opening to identify."
            onSelect={(opening) => void actions.pickOpening(opening)}
          />
          <hr className="border-slate-700" />
          <button
            type="button"
            onClick={() => void actions.useRandomOpenings()}
            className="w-full rounded-lg border border-slate-700 bg-slate-800/60 px-3 py-2 font-bold hover:border-emerald-500"
          >
            🎲 Use random openings
          </button>
          <p className="text-center text-sm text-slate-500">Each puzzle drawn from a random opening book.</p>
        </>,
      )
    case 'tooFew':
      return frame(
        <>
          <p className="text-sm text-slate-300">
            “{fixedOpening?.name}” doesn't have enough distinct variations for Match Mode. Choose another, or use
            random openings.
          </p>
          <button type="button" className={emeraldButtonClass} onClick={actions.backToSetup}>
            Choose another opening
          </button>
        </>,
      )
    case 'loading':
      return frame(
        loadFailed ? (
          <>
            <p className="text-sm text-slate-300">Couldn't load a puzzle right now.</p>
            <button type="button" className={emeraldButtonClass} onClick={actions.backToSetup}>
              Back to setup
            </button>
          </>
        ) : (
          <div role="status" className="flex flex-col items-center gap-3 py-8 text-sm text-slate-400">
            <span className="size-8 animate-spin rounded-full border-4 border-slate-600 border-t-emerald-400" />
            Loading a variation…
          </div>
        ),
      )
    default:
      return frame(<Puzzle select={select} actions={actions} />)
  }
}

type Select = <T>(selector: (state: MatchState) => T) => T

/** The "watching", "answer" and "result" phases. */
function Puzzle({ select, actions }: { select: Select; actions: MatchState }) {
  const phase = select((state) => state.phase)
  const puzzleOpening = select((state) => state.puzzleOpening)
  const puzzleSource = select((state) => state.puzzleSource)
  const streak = select((state) => state.streak)
  const best = select((state) => state.best)
  const fen = select((state) => state.fen)
  const orientation = select((state) => state.orientation)
  const speedMs = select((state) => state.speedMs)
  const target = select((state) => state.target)
  const choices = select((state) => state.choices)
  const picked = select((state) => state.picked)
  const lineFault = select((state) => state.lineFault)

  return (
    <>
      <div className="flex items-center gap-2">
        <span className="min-w-0 truncate font-bold">{puzzleOpening?.name}</span>
        {puzzleSource === 'random' && <span className="shrink-0 text-sm text-slate-500">· random</span>}
        <span className="ml-auto shrink-0">
          <StreakDisplay streak={streak} best={best} />
        </span>
      </div>
      <PracticeBoard fen={fen} orientation={orientation} onPieceDrop={refuseDrop} draggable={false} />
      <SpeedPicker speedMs={speedMs} onChange={actions.setSpeed} />
      {lineFault !== null ? (
        <LineFault text={lineFault} actionLabel="Back to setup" onAction={actions.backToSetup} />
      ) : phase === 'watching' ? (
        <p className="text-sm text-slate-400 italic">Watch the line…</p>
      ) : phase === 'answer' ? (
        <>
          {/* Keyed apart, so that each is a new element to reveal. */}
          <div key="question" ref={revealOnMount} className="flex flex-col gap-4">
            <p className="text-sm font-bold">Which variation was played?</p>
            <Choices choices={choices} onChoose={actions.choose} />
          </div>
          <button type="button" className={slateButtonClass} onClick={actions.replay}>
            Replay
          </button>
        </>
      ) : (
        <>
          <div key="verdict" ref={revealOnMount} className="flex flex-col gap-4">
            {target && picked?.id === target.id ? (
              <p className="rounded-md bg-emerald-900/40 px-3 py-2 font-bold text-emerald-300">Correct!</p>
            ) : (
              <p className="rounded-md bg-rose-900/40 px-3 py-2 font-bold text-rose-300">
                Not quite. Correct answer: {target && variationLabel(target)}.
              </p>
            )}
            <Choices choices={choices} result={{ target, picked }} />
            <button type="button" className={emeraldButtonClass} onClick={() => void actions.nextPuzzle()}>
              Next puzzle
            </button>
          </div>
          <button type="button" className={slateButtonClass} onClick={actions.backToSetup}>
            Change opening
          </button>
        </>
      )}
    </>
  )
}

const choiceLook = {
  open: 'border-slate-700 bg-slate-800 text-slate-100 hover:border-emerald-500',
  target: 'border-emerald-600 bg-emerald-900/40 text-emerald-200',
  wrongPick: 'border-rose-600 bg-rose-900/40 text-rose-200',
  dimmed: 'border-slate-800 bg-slate-800/40 text-slate-400',
}

/** The answer buttons: clickable while answering; after the answer, coloured and disabled. */
function Choices({
  choices,
  onChoose,
  result,
}: {
  choices: readonly OpeningLine[]
  onChoose?: (choice: OpeningLine) => void
  result?: { target: OpeningLine | null; picked: OpeningLine | null }
}) {
  const lookOf = (choice: OpeningLine) => {
    if (!result) return choiceLook.open
    if (choice.id === result.target?.id) return choiceLook.target
    return choice.id === result.picked?.id ? choiceLook.wrongPick : choiceLook.dimmed
  }
  return (
    <div className="flex flex-col gap-2">
      {choices.map((choice) => (
        <button
          key={choice.id}
          type="button"
          disabled={!onChoose}
          onClick={() => onChoose?.(choice)}
          className={`w-full rounded-lg border px-3 py-2 text-left text-sm ${lookOf(choice)}`}
        >
          {variationLabel(choice)}
        </button>
      ))}
    </div>
  )
}

export function StreakDisplay({ streak, best }: { streak: number; best: number }) {
  return (
    <span className="text-sm whitespace-pre text-slate-300">
      Streak: <span className="font-bold text-emerald-400">{streak}</span>
      {'  ·  '}Best: <span className="font-bold text-slate-100">{best}</span>
    </span>
  )
}

export function SpeedPicker({ speedMs, onChange }: { speedMs: number; onChange: (ms: number) => void }) {
  return (
    <div className="flex items-center gap-2">
      <span className="text-sm text-slate-400">Speed</span>
      {matchSpeeds.map((speed) => (
        <button
          key={speed.ms}
          type="button"
          aria-pressed={speed.ms === speedMs}
          onClick={() => onChange(speed.ms)}
          className={`rounded-full px-3 py-0.5 text-sm ${speed.ms === speedMs ? 'bg-emerald-600 text-white' : 'bg-slate-800 text-slate-300'}`}
        >
          {speed.label}
        </button>
      ))}
    </div>
  )
}
