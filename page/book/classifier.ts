import type { BookIndex } from './bookIndex'
import { callEngine, isFailure, type EngineLayout } from './engine'
import { layoutFlags, layoutRecords } from './layoutWords'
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

const { ClassificationRequest: request, BookStateAnswer: state, VariationRun: run, NextBookMove: move } = layoutRecords
const { ClassificationFlag: requestFlag, BookStateFlag: stateFlag } = layoutFlags
// A request's words, all 0, to copy from: a plain array of a few numbers costs the request's
// writer less than a typed one, and a copy of a full one less than one filled word by word.
const blankRequest = Array.from({ length: request.size }, () => 0)

/**
 * The input in the engine's classification layout (ClassificationRequest in layoutWords), then
 * the moves and the key. Only what the engine cannot derive crosses: no SAN, since the page names
 * the last book move itself, and no position key but the last, the position the moves reach.
 * Throws when the input is not a ClassificationInput, which the layout could not tell.
 */
export function classificationLayout(input: ClassificationInput): EngineLayout {
  const { uciHistory, sanHistory, epdHistory, selectedOpeningId, selectedVariationId } = input
  const histories = [uciHistory, sanHistory, epdHistory]
  if (!histories.every(isTextList) || !isIdOrNull(selectedOpeningId) || !isIdOrNull(selectedVariationId)) {
    throw new Error('Cannot classify the position: a classification needs three histories and two ids or nulls')
  }
  const words = blankRequest.slice()
  words[request.at.flags] =
    (selectedOpeningId === null ? 0 : requestFlag.openingSelected) |
    (selectedVariationId === null ? 0 : requestFlag.variationSelected) |
    (epdHistory.length === 0 ? 0 : requestFlag.hasPositionKey)
  words[request.at.openingId] = selectedOpeningId ?? 0
  words[request.at.variationId] = selectedVariationId ?? 0
  words[request.at.uciCount] = uciHistory.length
  return {
    words,
    texts: epdHistory.length === 0 ? [uciHistory] : [uciHistory, epdHistory[epdHistory.length - 1]!],
  }
}

const isTextList = (value: unknown) => Array.isArray(value) && value.every((item) => typeof item === 'string')
// An id crosses as a 32-bit word.
const isIdOrNull = (value: unknown) => value === null || (typeof value === 'number' && value === (value | 0))

/**
 * Where the moves and the selection stand in the book: one crossing into the engine. Throws when
 * the input is malformed or the book is no longer the engine's.
 */
export function classifyPosition(input: ClassificationInput, book: BookIndex): BookState {
  const answer = callEngine('_vevuru_classify', book.engineBook, classificationLayout(input))
  if (isFailure(answer)) throw new Error(`Cannot classify the position: ${answer.error.message}`)
  // The words, read where they are from `start` on: the state's (BookStateAnswer in layoutWords),
  // then its runs of variations and its next moves.
  const { words, start } = answer
  const { lines } = book
  // -1 stands for none; an index out of the array's range would be a slow lookup.
  const line = (index: number) => (index < 0 ? null : (lines[index] ?? null))
  const word = (place: number) => words[start + place]!
  const flags = word(state.at.flags)
  const classification = line(word(state.at.currentClassification))
  const lastBookPly = word(state.at.lastBookPly)
  const offBookAtPly = word(state.at.offBookAtPly)
  const runCount = word(state.at.runCount)
  const moveCount = word(state.at.moveCount)
  const availableVariations = variationsOf(words, start + state.size, runCount, book)
  // A next move is the move of its lines right after the played ones.
  const ply = input.uciHistory.length
  const nextBookMoves = new Array<NextBookMove>(moveCount)
  for (let k = 0, at = start + state.size + run.size * runCount; k < moveCount; k += 1, at += move.size) {
    const representative = lines[words[at + move.at.representative]!]!
    const uci = representative.uci[ply]!
    nextBookMoves[k] = {
      san: line(words[at + move.at.sanLine]!)?.san[ply] ?? uci,
      uci,
      openingName: representative.name,
      eco: representative.eco,
      openingId: representative.id,
      lineCount: words[at + move.at.lineCount]!,
    }
  }
  // The classification names a completed line.
  const completedLine = flags & stateFlag.completed ? classification : null
  return {
    currentClassification: classification,
    isActiveOpeningLocked: (flags & stateFlag.locked) !== 0,
    activeOpening: line(word(state.at.activeOpening)),
    activeVariation: line(word(state.at.activeVariation)),
    availableVariations,
    nextBookMoves,
    lastBookMove: lastBookPly === 0 ? null : { san: playedMove(input, lastBookPly - 1), ply: lastBookPly },
    lastBookOpening: line(word(state.at.lastBookOpening)),
    lastBookVariation: line(word(state.at.lastBookVariation)),
    isOffBook: (flags & stateFlag.offBook) !== 0,
    offBookAtPly: offBookAtPly === 0 ? null : offBookAtPly,
    isBookCompleted: (flags & stateFlag.completed) !== 0,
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
  const end = at + run.size * count
  const { begin, end: past } = run.at
  const { variationOrder, variationPlaces: places } = book
  if (count === 1 && words[at + begin] === 0 && words[at + past] === variationOrder.length) return variationOrder
  let length = 0
  for (let each = at; each < end; each += run.size) length += words[each + past]! - words[each + begin]!
  const variations = new Array<OpeningLine>(length)
  let next = 0
  for (let each = at; each < end; each += run.size) {
    for (let place = words[each + begin]!; place < words[each + past]!; place += 1) variations[next++] = places[place]!
  }
  return variations
}
