import { callEngine, failureOf } from './engine'

/** The standard start position. */
export const startFen = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1'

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

export interface Piece {
  readonly color: 'w' | 'b'
  readonly type: 'p' | 'n' | 'b' | 'r' | 'q' | 'k'
}

/** The engine's answer as a result: `take` picks the value out of a successful answer. */
function resultOf<A, T>(answer: unknown, take: (answer: A) => T): EngineResult<T> {
  const failure = failureOf(answer)
  return failure ? { ok: false, error: failure.message } : { ok: true, value: take(answer as A) }
}

const playedMove = (move: PlayedMove) => move

/**
 * Plays the legal move from `from` to `to` ("e2", "e4"). `promotion` ("q", "r", "b", "n") chooses
 * the piece of a promoting move and is needed for one; any other move ignores the letter.
 */
export function playMoveBySquares(fen: string, from: string, to: string, promotion = ''): EngineResult<PlayedMove> {
  return resultOf(callEngine('_vevuru_play_squares', fen, from, to, promotion), playedMove)
}

export function playSanMove(fen: string, san: string, mode: SanMode = 'strict'): EngineResult<PlayedMove> {
  return resultOf(callEngine('_vevuru_play_san', fen, san, mode === 'lenient' ? 1 : 0), playedMove)
}

/** The FEN of a position as the rules write it (the en-passant field only for a legal capture). */
export function readFen(fen: string): EngineResult<string> {
  return resultOf(callEngine('_vevuru_read_fen', fen), (answer: { fen: string }) => answer.fen)
}

/** The piece on a square ("e4"), or null for an empty square. */
export function pieceAt(fen: string, square: string): EngineResult<Piece | null> {
  return resultOf(callEngine('_vevuru_piece_at', fen, square), (answer: { piece: Piece | null }) => answer.piece)
}

/**
 * The position key of a FEN: its first four blank-separated fields (placement, side to move,
 * castling rights, en-passant square). Keys are compared as plain text.
 */
export function toEpd(fen: string): string {
  return fen.split(' ').slice(0, 4).join(' ')
}

export interface ReplayResult {
  /** The full FEN after the last replayed ply; the start FEN when none was replayed. */
  readonly fen: string
  readonly sanHistory: readonly string[]
  readonly uciHistory: readonly string[]
  readonly epdHistory: readonly string[]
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
  const failure = failureOf(answer)
  if (!failure) return answer as ReplayResult
  if (failure.kind === 'ReplayError') throw new ReplayError(failure.ply ?? 0, failure.san ?? '', failure.message)
  if (failure.kind === 'RangeError') throw new RangeError(failure.message)
  throw new Error(failure.message)
}
