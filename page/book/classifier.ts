import type { BookIndex } from './bookIndex'
import { callEngine, isFailure } from './engine'
import type { OpeningLine } from './openingLine'

/** The moves on the board (one entry per ply from the start position) and the user's selection. */
export interface ClassificationInput {
  readonly sanHistory: readonly string[]
  readonly uciHistory: readonly string[]
  readonly epdHistory: readonly string[]
  readonly selectedOpeningId: number | null
  readonly selectedVariationId: number | null
}

export interface NextBookMove {
  /** As the book writes it (the UCI text when the book has no SAN for it). */
  readonly san: string
  readonly uci: string
  /** Name, ECO code and id of the shortest line behind the move; "", "" and −1 without one. */
  readonly openingName: string
  readonly eco: string
  readonly openingId: number
  /** The book lines that continue with this move. */
  readonly lineCount: number
}

export interface LastBookMove {
  readonly san: string
  /** 1-based. */
  readonly ply: number
}

export interface BookState {
  readonly currentClassification: OpeningLine | null
  readonly isActiveOpeningLocked: boolean
  readonly activeOpening: OpeningLine | null
  readonly activeVariation: OpeningLine | null
  readonly availableVariations: readonly OpeningLine[]
  readonly nextBookMoves: readonly NextBookMove[]
  readonly lastBookMove: LastBookMove | null
  readonly lastBookOpening: OpeningLine | null
  readonly lastBookVariation: OpeningLine | null
  readonly isOffBook: boolean
  readonly offBookAtPly: number | null
  readonly isBookCompleted: boolean
  readonly completedOpeningName: string | null
  readonly completedVariationName: string | null
}

/** The book state while no book is loaded. */
export const emptyBookState: BookState = Object.freeze({
  currentClassification: null,
  isActiveOpeningLocked: false,
  activeOpening: null,
  activeVariation: null,
  availableVariations: Object.freeze([]),
  nextBookMoves: Object.freeze([]),
  lastBookMove: null,
  lastBookOpening: null,
  lastBookVariation: null,
  isOffBook: false,
  offBookAtPly: null,
  isBookCompleted: false,
  completedOpeningName: null,
  completedVariationName: null,
})

/**
 * Where the moves and the selection stand in the book: one crossing into the engine. Throws when
 * the input is malformed or the book is no longer the engine's.
 */
export function classifyPosition(input: ClassificationInput, book: BookIndex): BookState {
  const state = callEngine('_vevuru_classify', book.engineBook, JSON.stringify(input))
  if (isFailure(state)) throw new Error(`Cannot classify the position: ${state.error.message}`)
  const line = (id: number | null) => (id === null ? null : (book.byId.get(id) ?? null))
  return {
    currentClassification: line(state.currentClassification),
    isActiveOpeningLocked: state.isActiveOpeningLocked,
    activeOpening: line(state.activeOpening),
    activeVariation: line(state.activeVariation),
    availableVariations: state.availableVariations.map((id) => book.byId.get(id)!),
    nextBookMoves: state.nextBookMoves.map((move) => {
      const representative = line(move.openingId)
      return {
        san: move.san,
        uci: move.uci,
        openingName: representative?.name ?? '',
        eco: representative?.eco ?? '',
        openingId: representative?.id ?? -1,
        lineCount: move.lineCount,
      }
    }),
    lastBookMove: state.lastBookMove,
    lastBookOpening: line(state.lastBookOpening),
    lastBookVariation: line(state.lastBookVariation),
    isOffBook: state.isOffBook,
    offBookAtPly: state.offBookAtPly,
    isBookCompleted: state.isBookCompleted,
    completedOpeningName: state.completedOpeningName,
    completedVariationName: state.completedVariationName,
  }
}
