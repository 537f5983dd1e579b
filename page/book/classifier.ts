import type { BookIndex } from './bookIndex'
import { callEngine, isFailure, type EngineLayout } from './engine'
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

const openingSelected = 1
const variationSelected = 2

/**
 * The input in the engine's classification layout: which ids are selected, the ids, the number of
 * UCI moves, SAN moves and keys, then those texts. The engine reads no position key but the last,
 * so only that one crosses. Throws when the input is not a ClassificationInput, which the layout
 * could not tell.
 */
export function classificationLayout(input: ClassificationInput): EngineLayout {
  const { uciHistory, sanHistory, epdHistory, selectedOpeningId, selectedVariationId } = input
  const histories = [uciHistory, sanHistory, epdHistory]
  if (!histories.every(isTextList) || !isIdOrNull(selectedOpeningId) || !isIdOrNull(selectedVariationId)) {
    throw new Error('Cannot classify the position: a classification needs three histories and two ids or nulls')
  }
  const key = epdHistory.length === 0 ? [] : [epdHistory[epdHistory.length - 1]!]
  const selection =
    (selectedOpeningId === null ? 0 : openingSelected) | (selectedVariationId === null ? 0 : variationSelected)
  return {
    words: [selection, selectedOpeningId ?? 0, selectedVariationId ?? 0, uciHistory.length, sanHistory.length, key.length],
    texts: [uciHistory, sanHistory, key],
  }
}

const isTextList = (value: unknown) => Array.isArray(value) && value.every((item) => typeof item === 'string')
// An id crosses as a 32-bit word.
const isIdOrNull = (value: unknown) => value === null || (typeof value === 'number' && value === (value | 0))

// Flags of the engine's book state.
const locked = 1
const offBook = 2
const completed = 4
const hasLastBookMove = 8
const hasCompletedOpening = 16
const hasCompletedVariation = 32

/**
 * Where the moves and the selection stand in the book: one crossing into the engine. Throws when
 * the input is malformed or the book is no longer the engine's.
 */
export function classifyPosition(input: ClassificationInput, book: BookIndex): BookState {
  const answer = callEngine('_vevuru_classify', book.engineBook, classificationLayout(input))
  if (isFailure(answer)) throw new Error(`Cannot classify the position: ${answer.error.message}`)
  // The words: flags, six line indices (-1 for none), the off-book ply and the last book move's ply
  // (0 for none), the numbers of variation runs and next moves, then the runs (their first and
  // past-the-last places in the variation order) and each move's representative, the line of its
  // SAN (-1 for its UCI) and its line count. The texts: the flagged ones.
  const { words, texts } = answer
  const { lines } = book
  // -1 stands for none; an index out of the array's range would be a slow lookup.
  const line = (index: number) => (index < 0 ? null : (lines[index] ?? null))
  const flags = words[0]!
  const runCount = words[8]!
  const moveCount = words[9]!
  const availableVariations = variationsOf(words.subarray(10, 10 + 2 * runCount), book.variationOrder)
  let text = 0
  const lastBookMove = flags & hasLastBookMove ? { san: texts[text++]!, ply: words[7]! } : null
  const completedOpeningName = flags & hasCompletedOpening ? texts[text++]! : null
  const completedVariationName = flags & hasCompletedVariation ? texts[text++]! : null
  // A next move is the move of its lines right after the played ones.
  const ply = input.uciHistory.length
  const nextBookMoves = new Array<NextBookMove>(moveCount)
  for (let k = 0, at = 10 + 2 * runCount; k < moveCount; k += 1, at += 3) {
    const representative = lines[words[at]!]!
    const uci = representative.uci[ply]!
    nextBookMoves[k] = {
      san: line(words[at + 1]!)?.san[ply] ?? uci,
      uci,
      openingName: representative.name,
      eco: representative.eco,
      openingId: representative.id,
      lineCount: words[at + 2]!,
    }
  }
  return {
    currentClassification: line(words[1]!),
    isActiveOpeningLocked: (flags & locked) !== 0,
    activeOpening: line(words[2]!),
    activeVariation: line(words[3]!),
    availableVariations,
    nextBookMoves,
    lastBookMove,
    lastBookOpening: line(words[4]!),
    lastBookVariation: line(words[5]!),
    isOffBook: (flags & offBook) !== 0,
    offBookAtPly: words[6]! === 0 ? null : words[6]!,
    isBookCompleted: (flags & completed) !== 0,
    completedOpeningName,
    completedVariationName,
  }
}

/**
 * The lines of the variation runs, (first, past-the-last) places in the book's variation order.
 * A run of the whole order, as at the start position, is the order itself, which is frozen.
 */
function variationsOf(runs: Int32Array, order: readonly OpeningLine[]): readonly OpeningLine[] {
  if (runs.length === 2 && runs[0] === 0 && runs[1] === order.length) return order
  let count = 0
  for (let at = 0; at < runs.length; at += 2) count += runs[at + 1]! - runs[at]!
  const variations = new Array<OpeningLine>(count)
  let next = 0
  for (let at = 0; at < runs.length; at += 2) {
    for (let place = runs[at]!; place < runs[at + 1]!; place += 1) variations[next++] = order[place]!
  }
  return variations
}
