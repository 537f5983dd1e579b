import type { BookIndex } from './bookIndex'
import { callEngine, isFailure, type EngineLayout } from './engine'
import type { OpeningLine } from './openingLine'

/**
 * The moves on the board (one entry per ply from the start position) and the user's selection.
 * Histories of unequal lengths are read this way: the UCI history is the played moves, the last
 * position key is the position they reach (none without one), and a ply without SAN is named by
 * its UCI text.
 */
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

// Flags of the engine's classification layout.
const openingSelected = 1
const variationSelected = 2
const hasPositionKey = 4

/**
 * The input in the engine's classification layout: flags (which ids are selected, whether the
 * position key follows), the ids and the number of UCI moves, then the moves and the key. Only
 * what the engine cannot derive crosses: no SAN, since the page names the last book move itself,
 * and no position key but the last, the position the moves reach. Throws when the input is not a
 * ClassificationInput, which the layout could not tell.
 */
export function classificationLayout(input: ClassificationInput): EngineLayout {
  const { uciHistory, sanHistory, epdHistory, selectedOpeningId, selectedVariationId } = input
  const histories = [uciHistory, sanHistory, epdHistory]
  if (!histories.every(isTextList) || !isIdOrNull(selectedOpeningId) || !isIdOrNull(selectedVariationId)) {
    throw new Error('Cannot classify the position: a classification needs three histories and two ids or nulls')
  }
  const flags =
    (selectedOpeningId === null ? 0 : openingSelected) |
    (selectedVariationId === null ? 0 : variationSelected) |
    (epdHistory.length === 0 ? 0 : hasPositionKey)
  return {
    words: [flags, selectedOpeningId ?? 0, selectedVariationId ?? 0, uciHistory.length],
    texts: epdHistory.length === 0 ? [uciHistory] : [uciHistory, epdHistory[epdHistory.length - 1]!],
  }
}

const isTextList = (value: unknown) => Array.isArray(value) && value.every((item) => typeof item === 'string')
// An id crosses as a 32-bit word.
const isIdOrNull = (value: unknown) => value === null || (typeof value === 'number' && value === (value | 0))

// Flags of the engine's book state.
const locked = 1
const offBook = 2
const completed = 4

/**
 * Where the moves and the selection stand in the book: one crossing into the engine. Throws when
 * the input is malformed or the book is no longer the engine's.
 */
export function classifyPosition(input: ClassificationInput, book: BookIndex): BookState {
  const answer = callEngine('_vevuru_classify', book.engineBook, classificationLayout(input))
  if (isFailure(answer)) throw new Error(`Cannot classify the position: ${answer.error.message}`)
  // The words, read where they are from `start` on: flags, six line indices (-1 for none), the
  // off-book ply and the last book ply (0 for none), the numbers of variation runs and next moves,
  // then the runs (their first and past-the-last places in the variation order) and each move's
  // representative, the line of its SAN (-1 for its UCI) and its line count.
  const { words, start } = answer
  const { lines } = book
  // -1 stands for none; an index out of the array's range would be a slow lookup.
  const line = (index: number) => (index < 0 ? null : (lines[index] ?? null))
  const flags = words[start]!
  const classification = line(words[start + 1]!)
  const lastBookPly = words[start + 7]!
  const runCount = words[start + 8]!
  const moveCount = words[start + 9]!
  const availableVariations = variationsOf(words, start + 10, runCount, book)
  // A next move is the move of its lines right after the played ones.
  const ply = input.uciHistory.length
  const nextBookMoves = new Array<NextBookMove>(moveCount)
  for (let k = 0, at = start + 10 + 2 * runCount; k < moveCount; k += 1, at += 3) {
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
  // The classification names a completed line.
  const completedLine = flags & completed ? classification : null
  return {
    currentClassification: classification,
    isActiveOpeningLocked: (flags & locked) !== 0,
    activeOpening: line(words[start + 2]!),
    activeVariation: line(words[start + 3]!),
    availableVariations,
    nextBookMoves,
    lastBookMove: lastBookPly === 0 ? null : { san: playedMove(input, lastBookPly - 1), ply: lastBookPly },
    lastBookOpening: line(words[start + 4]!),
    lastBookVariation: line(words[start + 5]!),
    isOffBook: (flags & offBook) !== 0,
    offBookAtPly: words[start + 6]! === 0 ? null : words[start + 6]!,
    isBookCompleted: (flags & completed) !== 0,
    completedOpeningName: completedLine?.family ?? null,
    completedVariationName: completedLine?.variation ?? null,
  }
}

/** The played move at `index`: its SAN, or its UCI text where the SAN history is shorter. */
function playedMove({ sanHistory, uciHistory }: ClassificationInput, index: number): string {
  return index < sanHistory.length ? sanHistory[index]! : uciHistory[index]!
}

/**
 * The lines of `count` variation runs from `at` on, (first, past-the-last) places in the book's
 * variation order. A run of the whole order, as at the start position, is the order itself, which
 * is frozen.
 */
function variationsOf(words: Int32Array, at: number, count: number, book: BookIndex): readonly OpeningLine[] {
  const end = at + 2 * count
  const { variationOrder, variationPlaces: places } = book
  if (count === 1 && words[at] === 0 && words[at + 1] === variationOrder.length) return variationOrder
  let length = 0
  for (let run = at; run < end; run += 2) length += words[run + 1]! - words[run]!
  const variations = new Array<OpeningLine>(length)
  let next = 0
  for (let run = at; run < end; run += 2) {
    for (let place = words[run]!; place < words[run + 1]!; place += 1) variations[next++] = places[place]!
  }
  return variations
}
