import { playedMovesOf, replayLine, type ReplayResult } from '../book'
import { dueAutoplayMove } from './autoplay'
import { missingSavedOpeningText, replayFailureText, unknownLineText } from './lineErrors'
import { planReplay } from './lineReplay'
import type { BoardLine } from './lineSlice'
import { sleep, type StoreKit } from './storeKit'

/** The pause between two steps of a line replay, and the wait before an autoplay move. */
export const stepDelayMs = 150

export interface ReplayFields {
  clickedMoveIndex: number | null
  isAnimatingLine: boolean
  autoplayWhite: boolean
  autoplayBlack: boolean
}

export interface ReplayActions {
  jumpToLineMove(id: number, plyIndex: number): Promise<boolean>
  cancelActiveAnimation(): void
  loadOpeningById(id: number): Promise<boolean>
  setAutoplayWhite(flag: boolean): void
  setAutoplayBlack(flag: boolean): void
}

export const initialReplayFields: ReplayFields = {
  clickedMoveIndex: null,
  isAnimatingLine: false,
  autoplayWhite: false,
  autoplayBlack: false,
}

/** What the slice needs from the others: the line on the board, and the studied opening's variations. */
export interface ReplayNeeds {
  readonly board: BoardLine
  readonly requestStudyVariations: (openingId: number) => void
}

/**
 * Book lines replayed onto the board a ply per step, and the selected variation's moves played
 * for the sides the user chose. A newer replay, a move or a selection ends what is on its way.
 */
export function replaySlice({ get, set, update }: StoreKit, { board, requestStudyVariations }: ReplayNeeds) {
  let animationGeneration = 0
  let autoplayGeneration = 0

  function stopAutoplay() {
    autoplayGeneration += 1
  }

  function scheduleAutoplay() {
    const generation = ++autoplayGeneration
    if (dueAutoplayMove(get()) === null) return
    void sleep(stepDelayMs).then(() => {
      if (generation !== autoplayGeneration) return
      const move = dueAutoplayMove(get())
      if (move !== null) get().playNextBookMove(move)
    })
  }

  const slice: ReplayFields & ReplayActions = {
    ...initialReplayFields,

    async jumpToLineMove(id, plyIndex) {
      const { book } = get()
      const line = book?.byId.get(id)
      if (!book || !line) {
        set({ lineError: unknownLineText(id) })
        return false
      }
      let replay: ReplayResult
      try {
        replay = replayLine(line.san, plyIndex)
      } catch (error) {
        set({ lineError: replayFailureText(error) })
        return false
      }

      get().cancelActiveAnimation()
      const generation = ++animationGeneration

      const current = get()
      let selectedOpeningId: number | null = line.id
      let selectedVariationId: number | null = null
      if (line.variation !== null) {
        selectedVariationId = line.id
        selectedOpeningId = current.studyVariations.some((variation) => variation.id === line.id)
          ? current.selectedOpeningId
          : (book.byFamilyRoot.get(line.family)?.id ?? line.id)
      }
      // Every frame shows positions the replay (or, going back, the board) already holds, so no
      // step plays a move in the engine again.
      const plan = planReplay(board.moves(), playedMovesOf(replay))
      const showFrame = (plies: number) =>
        update({ ...board.show(plan.source, plies), selectedOpeningId, selectedVariationId })

      set({ clickedMoveIndex: plyIndex === -1 ? null : plyIndex, lineError: null, isAnimatingLine: true })
      showFrame(plan.firstPly)
      if (selectedOpeningId !== null && selectedOpeningId !== current.selectedOpeningId) {
        requestStudyVariations(selectedOpeningId)
      }

      const direction = Math.sign(plan.lastPly - plan.firstPly)
      for (let plies = plan.firstPly; plies !== plan.lastPly; plies += direction) {
        if (plies !== plan.firstPly) {
          await sleep(stepDelayMs)
          if (animationGeneration !== generation) return false
        }
        showFrame(plies + direction)
      }
      set({ isAnimatingLine: false })
      return true
    },

    cancelActiveAnimation() {
      animationGeneration += 1
      stopAutoplay()
      if (get().isAnimatingLine) set({ isAnimatingLine: false })
    },

    async loadOpeningById(id) {
      const line = get().book?.byId.get(id)
      if (!line) {
        set({ lineError: missingSavedOpeningText })
        return false
      }
      return get().jumpToLineMove(id, Math.max(0, line.san.length - 1))
    },

    setAutoplayWhite(flag) {
      set({ autoplayWhite: flag })
      if (flag) scheduleAutoplay()
    },

    setAutoplayBlack(flag) {
      set({ autoplayBlack: flag })
      if (flag) scheduleAutoplay()
    },
  }
  return { slice, scheduleAutoplay, stopAutoplay }
}
