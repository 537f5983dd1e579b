import { createStore, type StoreApi } from 'zustand/vanilla'
import type { OpeningLine } from '../book'
import { BookDrill, idleDrill, type DrillState } from './bookDrill'
import type { Side } from './lines'
import { PracticeGame } from './PracticeGame'
import { gameView, type GameView } from './screenState'

export type BlindPhase = 'setup' | Side

export interface CompletionMessage {
  readonly tone: 'warning' | 'success'
  readonly text: string
}

export function blindResultMessage(hadMistake: boolean): CompletionMessage {
  return hadMistake
    ? { tone: 'warning', text: 'Completed, but with mistakes. Try again for a perfect run.' }
    : { tone: 'success', text: 'Great work — you completed this variation correctly as both White and Black.' }
}

export const sideForPhase = (phase: BlindPhase): Side => (phase === 'black' ? 'black' : 'white')

export interface BlindState extends GameView {
  phase: BlindPhase
  line: OpeningLine | null
  drill: DrillState
  chooseVariation(line: OpeningLine): void
  continueAsBlack(): void
  practiceAgain(): void
  chooseAnother(): void
  drop(from: string, to: string): boolean
  undo(): void
  retry(): void
  attach(): () => void
}

/** One visit of Blind Mode: a chosen variation played from memory as White, then as Black. */
export function createBlindStore(): StoreApi<BlindState> {
  return createStore<BlindState>()((set, get) => {
    const game = new PracticeGame()
    game.subscribe(() => set(gameView(game)))
    const drill = new BookDrill(
      game,
      (state) => set({ drill: state }),
      () => {},
    )

    function startPass(side: Side, newRun: boolean) {
      const { line } = get()
      if (!line) return
      set({ phase: side })
      drill.start(line, side, newRun)
    }

    return {
      ...gameView(game),
      phase: 'setup',
      line: null,
      drill: idleDrill,

      chooseVariation(line) {
        set({ line })
        startPass('white', true)
      },
      continueAsBlack() {
        if (get().phase === 'white' && get().drill.passEnded) startPass('black', false)
      },
      practiceAgain: () => startPass('white', true),
      chooseAnother() {
        drill.stop()
        set({ line: null, phase: 'setup' })
      },
      drop: (from, to) => drill.drop(from, to),
      undo: () => drill.undo(),
      retry: () => drill.retry(),
      // Nothing of a pass outlives its screen; the picker drops its own late answers.
      attach: () => () => drill.stop(),
    }
  })
}
