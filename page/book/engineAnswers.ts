// What each call of the engine module answers: the one description of the module's JSON, from
// which the façade takes its types and the contract test its checks.
import {
  flag,
  integer,
  list,
  nullable,
  oneOf,
  optional,
  record,
  text,
  type Shape,
  type TypeOf,
} from './answerShapes'
import type { EngineFunction } from './engine'

export const playedMoveAnswer = record({ san: text, uci: text, fen: text })

export const replayAnswer = record({
  fen: text,
  sanHistory: list(text),
  uciHistory: list(text),
  epdHistory: list(text),
  fenHistory: list(text),
})

export const loadedBookAnswer = record({ book: integer, familyRoots: list(integer) })

const lineId = nullable(integer)

export const bookStateAnswer = record({
  currentClassification: lineId,
  isActiveOpeningLocked: flag,
  activeOpening: lineId,
  activeVariation: lineId,
  availableVariations: list(integer),
  nextBookMoves: list(record({ san: text, uci: text, openingId: integer, lineCount: integer })),
  lastBookMove: nullable(record({ san: text, ply: integer })),
  lastBookOpening: lineId,
  lastBookVariation: lineId,
  isOffBook: flag,
  offBookAtPly: nullable(integer),
  isBookCompleted: flag,
  completedOpeningName: nullable(text),
  completedVariationName: nullable(text),
})

/** Why the engine refused a call. */
export const failureKinds = [
  'InvalidFen',
  'InvalidSquare',
  'IllegalMove',
  'TypeError',
  'RangeError',
  'ReplayError',
  'StaleBook',
] as const

/** A refusal; a replay's illegal move also names its 1-based ply and the move as it stood. */
export const failureAnswer = record({
  error: record({ kind: oneOf(...failureKinds), message: text, ply: optional(integer), san: optional(text) }),
})

export type EngineRefusal = TypeOf<typeof failureAnswer>

/** Every exported call with the shape of its result. */
export const engineAnswers = {
  _vevuru_play_squares: playedMoveAnswer,
  _vevuru_play_san: playedMoveAnswer,
  _vevuru_replay_line: replayAnswer,
  _vevuru_load_book: loadedBookAnswer,
  _vevuru_classify: bookStateAnswer,
} satisfies Record<EngineFunction, Shape<unknown>>

/** A call's answer: its result, or a refusal. */
export type EngineAnswer<N extends EngineFunction> = TypeOf<(typeof engineAnswers)[N]> | EngineRefusal
