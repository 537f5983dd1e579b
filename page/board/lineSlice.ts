import {
  ChessGame,
  emptyBookState,
  isEngineLoaded,
  isPromotionLetter,
  isSquare,
  playedMovesOf,
  replayLine,
  startFen,
  toEpd,
  type BookState,
  type PlayedMove,
  type ReplayResult,
} from '../book'
import { customLineFailureText, replayFailureText } from './lineErrors'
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

/** What the slice tells the rest of the store: a move was played on the board. */
export interface LineEvents {
  readonly afterMove: () => void
}

/** What the line replay does with the board: read its moves, and put other moves on it. */
export interface BoardLine {
  /** The moves on the board, each with the position after it. */
  readonly moves: () => readonly PlayedMove[]
  /** Puts the first `plies` of `moves` on the board in one step; answers the fields that show them. */
  readonly show: (moves: readonly PlayedMove[], plies?: number) => Partial<LineFields>
}

/**
 * The line on the main board: the moves played, the position and its book state, and the board's
 * look. The game behind it holds the moves with the position after each.
 */
export function lineSlice({ get, set, update }: StoreKit, events: LineEvents) {
  const game = new ChessGame()

  const board: BoardLine = {
    moves: () => game.history(),
    show(moves, plies = moves.length) {
      const shown = moves.slice(0, plies)
      game.seed(shown)
      return {
        currentSANHistory: shown.map((move) => move.san),
        currentUCIHistory: shown.map((move) => move.uci),
        epdHistory: shown.map((move) => toEpd(move.fen)),
        currentFEN: game.fen(),
      }
    },
  }
  const showReplayed = (replay: ReplayResult) => board.show(playedMovesOf(replay))

  const slice: LineFields & LineActions = {
    ...initialLineFields,

    makeMove(from, to, promotion) {
      get().cancelActiveAnimation()
      // A pawn reaching the last rank becomes a queen unless the move names another piece.
      const letter = promotion || 'q'
      const played =
        isEngineLoaded() && isSquare(from) && isSquare(to) && isPromotionLetter(letter)
          ? game.moveBySquares(from, to, letter)
          : null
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
  return { slice, board }
}
