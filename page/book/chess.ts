import { callEngine, isFailure } from './engine'
import type { TypeOf } from './answerShapes'
import type { EngineAnswer, replayAnswer } from './engineAnswers'

/** The standard start position. */
export const startFen = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1'

type File = 'a' | 'b' | 'c' | 'd' | 'e' | 'f' | 'g' | 'h'
type Rank = '1' | '2' | '3' | '4' | '5' | '6' | '7' | '8'
/** A square by name: "e4". */
export type Square = `${File}${Rank}`
/** The piece a promoting pawn becomes. */
export type PromotionLetter = 'q' | 'r' | 'b' | 'n'

export function isSquare(text: string): text is Square {
  return /^[a-h][1-8]$/.test(text)
}

export function isPromotionLetter(text: string): text is PromotionLetter {
  return /^[qrbn]$/.test(text)
}

/** A value, or the sentence that says why there is none. */
export type EngineResult<T> = { readonly ok: true; readonly value: T } | { readonly ok: false; readonly error: string }

export interface PlayedMove {
  /** As the rules write it, with check and mate marks. */
  readonly san: string
  /** From square, to square and the lower-case promotion letter ("e7e8q"); castling as the king's move. */
  readonly uci: string
  /** The position after the move. */
  readonly fen: string
}

/** Strict: exactly the SAN the rules write. Lenient: also "0-0", moves by squares ("e2e4"), missing or extra marks. */
export type SanMode = 'strict' | 'lenient'

/** The engine's answer to a move as a result. */
function playedOf(answer: EngineAnswer<'_vevuru_play_squares'>): EngineResult<PlayedMove> {
  return isFailure(answer) ? { ok: false, error: answer.error.message } : { ok: true, value: answer }
}

/**
 * Plays the legal move from `from` to `to`. `promotion` chooses the piece of a promoting move and
 * is needed for one; any other move ignores the letter.
 */
export function playMoveBySquares(
  fen: string,
  from: Square,
  to: Square,
  promotion?: PromotionLetter,
): EngineResult<PlayedMove> {
  return playedOf(callEngine('_vevuru_play_squares', fen, from, to, promotion ?? ''))
}

export function playSanMove(fen: string, san: string, mode: SanMode = 'strict'): EngineResult<PlayedMove> {
  return playedOf(callEngine('_vevuru_play_san', fen, san, mode === 'lenient' ? 1 : 0))
}

/**
 * The position key of a FEN: its first four blank-separated fields (placement, side to move,
 * castling rights, en-passant square). Keys are compared as plain text.
 */
export function toEpd(fen: string): string {
  return fen.split(' ').slice(0, 4).join(' ')
}

export type ReplayResult = TypeOf<typeof replayAnswer>

/** The plies of a replayed line as played moves, each with the position after it. */
export function playedMovesOf(replay: ReplayResult): PlayedMove[] {
  return replay.sanHistory.map((san, ply) => ({ san, uci: replay.uciHistory[ply]!, fen: replay.fenHistory[ply]! }))
}

/** A move of a replayed line could not be played. */
export class ReplayError extends Error {
  override readonly name = 'ReplayError'
  /** 1-based ply of the move. */
  readonly ply: number
  /** The move exactly as it stood in the line. */
  readonly san: string

  constructor(ply: number, san: string, message: string) {
    super(message)
    this.ply = ply
    this.san = san
  }
}

/**
 * Plays `sanMoves[0 .. plyIndex]` from the start position in lenient SAN (-1 plays none). Throws a
 * RangeError when plyIndex lies outside -1 .. length − 1 and a ReplayError for a move that cannot
 * be played; moves after plyIndex are never looked at.
 */
export function replayLine(sanMoves: readonly string[], plyIndex: number): ReplayResult {
  // The engine takes a 32-bit index; anything else is out of range before it crosses.
  if (!Number.isInteger(plyIndex) || Math.abs(plyIndex) > 2 ** 31 - 1) {
    throw new RangeError(`plyIndex ${plyIndex} out of range for a ${sanMoves.length}-ply line`)
  }
  const answer = callEngine('_vevuru_replay_line', JSON.stringify(sanMoves), plyIndex)
  if (!isFailure(answer)) return answer
  const failure = answer.error
  if (failure.kind === 'ReplayError') throw new ReplayError(failure.ply ?? 0, failure.san ?? '', failure.message)
  if (failure.kind === 'RangeError') throw new RangeError(failure.message)
  throw new Error(failure.message)
}
