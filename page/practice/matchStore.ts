import { createStore, type StoreApi } from 'zustand/vanilla'
import type { OpeningLine } from '../book'
import { readBestStreak, recordBestStreak, type StreakStorage } from './bestStreak'
import { unplayableMoveText } from './lines'
import { buildChoices, hasTooFewVariations } from './matchChoices'
import { variationsWithMoves, type PracticeBook } from './practiceBook'
import { PracticeGame } from './PracticeGame'
import { randomPick } from './random'
import { gameView, ScreenLife, type GameView } from './screenState'

export interface MatchSpeed {
  readonly label: string
  readonly ms: number
}

/** Milliseconds between two moves of the playback, slowest first. */
export const matchSpeeds: readonly MatchSpeed[] = [
  { label: 'Slow', ms: 950 },
  { label: 'Normal', ms: 550 },
  { label: 'Fast', ms: 300 },
]

export const initialSpeedMs = 550

export type MatchPhase = 'setup' | 'loading' | 'tooFew' | 'watching' | 'answer' | 'result'

export interface MatchState extends GameView {
  phase: MatchPhase
  puzzleSource: 'random' | 'fixed'
  fixedOpening: OpeningLine | null
  fixedVariations: readonly OpeningLine[]
  puzzleOpening: OpeningLine | null
  target: OpeningLine | null
  choices: readonly OpeningLine[]
  picked: OpeningLine | null
  streak: number
  best: number
  speedMs: number
  loadFailed: boolean
  /** Why the playback stopped before the line's end, naming the line. */
  lineFault: string | null
  pickOpening(opening: OpeningLine): Promise<void>
  useRandomOpenings(): Promise<void>
  nextPuzzle(): Promise<void>
  choose(choice: OpeningLine): void
  setSpeed(ms: number): void
  replay(): void
  backToSetup(): void
  attach(): () => void
}

/** One visit of Match Mode: played-out variations to name, with a streak and the stored best. */
export function createMatchStore(
  practiceBook: PracticeBook,
  storage?: () => StreakStorage,
): StoreApi<MatchState> {
  return createStore<MatchState>()((set, get) => {
    const game = new PracticeGame()
    game.subscribe(() => set(gameView(game)))
    const life = new ScreenLife()
    const { repository, random } = practiceBook
    // The current playback or load; anything started under an older number stops where it is.
    let watchGeneration = 0
    let poolCache: readonly OpeningLine[] | null = null

    const isCurrent = (generation: number) => generation === watchGeneration && life.isShown
    const fetchVariations = (opening: OpeningLine) =>
      repository ? variationsWithMoves(repository, opening).catch(() => null) : Promise.resolve(null)

    async function watchLine(line: OpeningLine, ms: number) {
      const generation = ++watchGeneration
      set({ phase: 'watching', lineFault: null })
      game.reset()
      for (const [index, uci] of line.uci.entries()) {
        // A dropped move never settles, so a superseded playback simply goes no further.
        const played = await game.autoplay(uci, ms)
        if (!isCurrent(generation)) return
        if (!played) {
          set({ lineFault: unplayableMoveText(line, index) })
          return
        }
      }
      if (isCurrent(generation)) set({ phase: 'answer' })
    }

    function startPuzzle(opening: OpeningLine, variations: readonly OpeningLine[]) {
      const target = randomPick(variations, random)
      set({ picked: null, target, puzzleOpening: opening, choices: buildChoices(target, variations, 4, random) })
      game.setOrientation('white')
      void watchLine(target, get().speedMs)
    }

    /** The openings random puzzles come from, worked out once per visit; null when overtaken. */
    async function randomPool(generation: number): Promise<readonly OpeningLine[] | null> {
      if (poolCache) return poolCache
      if (!repository) return []
      const { families, recommended } = practiceBook
      const candidates = families.length > 0 ? families : recommended
      const kept: OpeningLine[] = []
      for (const candidate of candidates) {
        const variations = await fetchVariations(candidate)
        if (!isCurrent(generation)) return null
        if (variations && !hasTooFewVariations(variations)) kept.push(candidate)
      }
      poolCache = kept.length > 0 ? kept : recommended
      return poolCache
    }

    async function nextRandomPuzzle() {
      const generation = ++watchGeneration
      game.cancelAutoplay()
      set({ phase: 'loading', loadFailed: false, lineFault: null })
      const pool = await randomPool(generation)
      if (pool === null) return
      if (!repository || pool.length === 0) {
        set({ loadFailed: true })
        return
      }
      const opening = randomPick(pool, random)
      const variations = await fetchVariations(opening)
      if (!isCurrent(generation)) return
      if (!variations || hasTooFewVariations(variations)) {
        set({ loadFailed: true })
        return
      }
      startPuzzle(opening, variations)
    }

    return {
      ...gameView(game),
      phase: 'setup',
      puzzleSource: 'random',
      fixedOpening: null,
      fixedVariations: [],
      puzzleOpening: null,
      target: null,
      choices: [],
      picked: null,
      streak: 0,
      best: readBestStreak(storage),
      speedMs: initialSpeedMs,
      loadFailed: false,
      lineFault: null,

      async pickOpening(opening) {
        if (!repository) return
        const generation = ++watchGeneration
        set({ phase: 'loading', loadFailed: false, lineFault: null })
        const variations = await fetchVariations(opening)
        if (!isCurrent(generation)) return
        if (!variations) {
          set({ loadFailed: true })
          return
        }
        if (hasTooFewVariations(variations)) {
          set({ fixedOpening: opening, phase: 'tooFew' })
          return
        }
        set({ puzzleSource: 'fixed', fixedOpening: opening, fixedVariations: variations })
        startPuzzle(opening, variations)
      },

      useRandomOpenings() {
        set({ puzzleSource: 'random' })
        return nextRandomPuzzle()
      },

      async nextPuzzle() {
        const { puzzleSource, fixedOpening, fixedVariations } = get()
        if (puzzleSource !== 'fixed' || !fixedOpening) return nextRandomPuzzle()
        watchGeneration += 1
        game.cancelAutoplay()
        startPuzzle(fixedOpening, fixedVariations)
      },

      choose(choice) {
        const { phase, target, streak } = get()
        if (phase !== 'answer' || !target) return
        if (choice.id === target.id) {
          const next = streak + 1
          set({ picked: choice, phase: 'result', streak: next, best: recordBestStreak(next, storage) })
        } else {
          set({ picked: choice, phase: 'result', streak: 0 })
        }
      },

      setSpeed(ms) {
        set({ speedMs: ms })
        const { phase, target } = get()
        if (phase === 'watching' && target) void watchLine(target, ms)
      },

      replay() {
        const { phase, target, speedMs } = get()
        if (phase === 'answer' && target) void watchLine(target, speedMs)
      },

      backToSetup: () => set({ phase: 'setup' }),

      attach: () =>
        life.attach(() => {
          watchGeneration += 1
          game.cancelAutoplay()
        }),
    }
  })
}
