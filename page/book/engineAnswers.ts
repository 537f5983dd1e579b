// What each call of the engine module answers: the one description of the module's answers, from
// which the façade takes its types and the contract test its checks.
import { integer, int32Words, list, oneOf, optional, record, text, type Shape, type TypeOf } from './answerShapes'
import type { EngineFunction } from './engine'

export const playedMoveAnswer = record({ san: text, uci: text, fen: text })

export const replayAnswer = record({
  fen: text,
  sanHistory: list(text),
  uciHistory: list(text),
  epdHistory: list(text),
  fenHistory: list(text),
})

/**
 * The answer of a book call, which crosses in the compact layout (its words are placed by
 * layoutWords.ts): its words, read in place until the next call, and its texts.
 */
export const layoutAnswer = record({ words: int32Words, texts: list(text) })

export type LayoutAnswer = TypeOf<typeof layoutAnswer>

/**
 * The answer of a book call in the compact layout that holds words only, read where they are
 * until the next call: the module's memory as 32-bit words, and the place of the answer's first.
 */
export const wordsAnswer = record({ words: int32Words, start: integer })

export type WordsAnswer = TypeOf<typeof wordsAnswer>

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
  _vevuru_load_book: layoutAnswer,
  _vevuru_classify: wordsAnswer,
} satisfies Record<EngineFunction, Shape<unknown>>

/** A call's answer: its result, or a refusal. */
export type EngineAnswer<N extends EngineFunction> = TypeOf<(typeof engineAnswers)[N]> | EngineRefusal
