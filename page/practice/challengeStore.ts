import { createStore, type StoreApi } from 'zustand/vanilla'
import type { OpeningLine } from '../book'
import { BookDrill, idleDrill, type DrillState } from './bookDrill'
import type { Side } from './lines'
import { variationsWithMoves, type PracticeBook } from './practiceBook'
import { PracticeGame } from './PracticeGame'
import { randomIndex, randomPick } from './random'
import { gameView, ScreenLife, type GameView } from './screenState'

export type ChallengePhase = 'setup' | 'noVariations' | 'playing' | 'done'

export interface ChallengeState extends GameView {
  phase: ChallengePhase
  chosenOpening: OpeningLine | null
  openingVariations: readonly OpeningLine[]
  line: OpeningLine | null
  userSide: Side
  drill: DrillState
  pickOpening(opening: OpeningLine): Promise<void>
  newChallenge(): void
  backToSetup(): void
  drop(from: string, to: string): boolean
  undo(): void
  retry(): void
  /** Called when the screen is shown; returns what discards it. */
  attach(): () => void
}

export const sideName = (side: Side) => (side === 'white' ? 'White' : 'Black')

export function challengeCompletionText(side: Side, label: string, hadMistake: boolean): string {
  const verdict = hadMistake ? 'Completed — but not perfect.' : 'Perfect challenge — no mistakes!'
  return `Challenge complete! You correctly played the ${sideName(side)} moves for ${label}. ${verdict}`
}

/** One visit of Challenge Mode: a random variation of the chosen opening, from a random side. */
export function createChallengeStore(practiceBook: PracticeBook): StoreApi<ChallengeState> {
  return createStore<ChallengeState>()((set, get) => {
    const game = new PracticeGame()
    game.subscribe(() => set(gameView(game)))
    const drill = new BookDrill(
      game,
      (state) => set({ drill: state }),
      () => set({ phase: 'done' }),
    )
    const life = new ScreenLife()
    let pickGeneration = 0

    function newChallengeFrom(variations: readonly OpeningLine[]) {
      const line = randomPick(variations, practiceBook.random)
      const userSide: Side = randomIndex(2, practiceBook.random) === 0 ? 'white' : 'black'
      set({ line, userSide, phase: 'playing' })
      drill.start(line, userSide, true)
    }

    return {
      ...gameView(game),
      phase: 'setup',
      chosenOpening: null,
      openingVariations: [],
      line: null,
      userSide: 'white',
      drill: idleDrill,

      async pickOpening(opening) {
        set({ chosenOpening: opening })
        const { repository } = practiceBook
        if (!repository) return
        const generation = ++pickGeneration
        const variations = await variationsWithMoves(repository, opening).catch(() => null)
        if (!variations || generation !== pickGeneration || !life.isShown || get().phase !== 'setup') return
        set({ openingVariations: variations })
        if (variations.length === 0) set({ phase: 'noVariations' })
        else newChallengeFrom(variations)
      },

      newChallenge() {
        const { openingVariations } = get()
        if (openingVariations.length > 0) newChallengeFrom(openingVariations)
      },

      backToSetup() {
        pickGeneration += 1
        drill.stop()
        set({ chosenOpening: null, openingVariations: [], line: null, phase: 'setup' })
      },

      drop: (from, to) => drill.drop(from, to),
      undo: () => drill.undo(),
      retry: () => drill.retry(),

      attach: () =>
        life.attach(() => {
          pickGeneration += 1
          drill.stop()
        }),
    }
  })
}
