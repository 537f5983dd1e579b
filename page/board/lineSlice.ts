import {
  ChessGame,
  emptyBookState,
  isEngineLoaded,
  replayLine,
  startFen,
  toEpd,
  type BookState,
  type ReplayResult,
} from '../book'
import { customLineFailureText, replayFailureText } from './lineErrors'
import type { LineHistories } from './lineReplay'
import type { StoreKit } from './storeKit'

export type BoardOrientation = 'white' | 'black'

export interface LineFields {
  currentSANHistory: readonly string[]
  currentUCIHistory: readonly string[]
  epdHistory: readonly string[]
  currentFEN: string
  bookState: BookState
  boardOrientation: BoardOrientation
  lineError: string | null
  showOverlay: boolean
}

export interface LineActions {
  makeMove(from: string, to: string, promotion?: string): boolean
  playNextBookMove(uci: string): boolean
  undo(): void
  reset(): void
  flipBoard(): void
  returnToLastBookPosition(): boolean
  loadCustomLine(sanMoves: readonly string[]): boolean
  setShowOverlay(flag: boolean): void
}

export const initialLineFields: LineFields = {
  currentSANHistory: [],
  currentUCIHistory: [],
  epdHistory: [],
  currentFEN: startFen,
  bookState: emptyBookState,
  boardOrientation: 'white',
  lineError: null,
  showOverlay: false,
}

/** The first `plies` plies of a line as the store's three histories. */
export const historiesOf = (line: LineHistories, plies = line.sanHistory.length) => ({
  currentSANHistory: line.sanHistory.slice(0, plies),
  currentUCIHistory: line.uciHistory.slice(0, plies),
  epdHistory: line.epdHistory.slice(0, plies),
})

/** What the slice tells the rest of the store: a move was played on the board. */
export interface LineEvents {
  readonly afterMove: () => void
}

/**
 * The line on the main board: the moves played, the position and its book state, and the board's
 * look. The game behind it is shared with the line replay, which steps through it.
 */
export function lineSlice({ get, set, update }: StoreKit, events: LineEvents) {
  const game = new ChessGame()

  /** Puts the board at the end of a replayed line in one step. */
  function showReplayed(replay: ReplayResult) {
    game.reset()
    for (const san of replay.sanHistory) game.moveBySan(san)
    return { ...historiesOf(replay), currentFEN: replay.fen }
  }

  const slice: LineFields & LineActions = {
    ...initialLineFields,

    makeMove(from, to, promotion) {
      get().cancelActiveAnimation()
      const played = isEngineLoaded() ? game.moveBySquares(from, to, promotion || 'q') : null
      if (!played) return false
      const state = get()
      update({
        currentSANHistory: [...state.currentSANHistory, played.san],
        currentUCIHistory: [...state.currentUCIHistory, played.uci],
        epdHistory: [...state.epdHistory, toEpd(played.fen)],
        currentFEN: played.fen,
        clickedMoveIndex: null,
        lineError: null,
      })
      events.afterMove()
      return true
    },

    playNextBookMove(uci) {
      if (uci.length < 4) return false
      return get().makeMove(uci.slice(0, 2), uci.slice(2, 4), uci.length > 4 ? uci[4] : undefined)
    },

    undo() {
      get().cancelActiveAnimation()
      if (!game.undo()) return
      const state = get()
      update({
        currentSANHistory: state.currentSANHistory.slice(0, -1),
        currentUCIHistory: state.currentUCIHistory.slice(0, -1),
        epdHistory: state.epdHistory.slice(0, -1),
        currentFEN: game.fen(),
        clickedMoveIndex: null,
        lineError: null,
      })
    },

    reset() {
      get().cancelActiveAnimation()
      game.reset()
      update({
        currentSANHistory: [],
        currentUCIHistory: [],
        epdHistory: [],
        currentFEN: game.fen(),
        selectedVariationId: null,
        clickedMoveIndex: null,
        lineError: null,
      })
    },

    flipBoard() {
      set({ boardOrientation: get().boardOrientation === 'white' ? 'black' : 'white' })
    },

    returnToLastBookPosition() {
      get().cancelActiveAnimation()
      const { bookState, currentSANHistory } = get()
      if (!bookState.lastBookMove) return false
      let replay: ReplayResult
      try {
        replay = replayLine(currentSANHistory, bookState.lastBookMove.ply - 1)
      } catch (error) {
        set({ lineError: replayFailureText(error) })
        return false
      }
      update({ ...showReplayed(replay), clickedMoveIndex: null, lineError: null })
      return true
    },

    loadCustomLine(sanMoves) {
      get().cancelActiveAnimation()
      let replay: ReplayResult
      try {
        replay = replayLine(sanMoves, sanMoves.length - 1)
      } catch (error) {
        set({ lineError: customLineFailureText(error) })
        return false
      }
      update({
        ...showReplayed(replay),
        selectedOpeningId: null,
        selectedVariationId: null,
        clickedMoveIndex: null,
        lineError: null,
      })
      return true
    },

    setShowOverlay(flag) {
      set({ showOverlay: flag })
    },
  }
  return { slice, game }
}
