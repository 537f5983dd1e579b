import {
  playMoveBySquares,
  playSanMove,
  startFen,
  type EngineResult,
  type PlayedMove,
  type PromotionLetter,
  type SanMode,
  type Square,
} from './chess'

/**
 * A game on top of the engine's stateless chess calls: the moves played from the start position,
 * each with the position it led to. Refused moves change nothing.
 */
export class ChessGame {
  private played: PlayedMove[] = []

  /** FEN of the current position. */
  fen(): string {
    return this.played.at(-1)?.fen ?? startFen
  }

  /** The moves from the start position, oldest first; a new list on every call. */
  history(): PlayedMove[] {
    return [...this.played]
  }

  /** Plays the legal move from `from` to `to`; `promotion` is needed for a promoting move. */
  moveBySquares(from: Square, to: Square, promotion?: PromotionLetter): PlayedMove | null {
    return this.append(playMoveBySquares(this.fen(), from, to, promotion))
  }

  moveBySan(san: string, mode: SanMode = 'strict'): PlayedMove | null {
    return this.append(playSanMove(this.fen(), san, mode))
  }

  /** Takes back the last move; null when there is none. */
  undo(): PlayedMove | null {
    return this.played.pop() ?? null
  }

  /** Back to the standard start position with no moves. */
  reset(): void {
    this.played = []
  }

  /** Starts again from the start position with moves already played elsewhere (a replayed line). */
  seed(moves: readonly PlayedMove[]): void {
    this.played = [...moves]
  }

  private append(result: EngineResult<PlayedMove>): PlayedMove | null {
    if (!result.ok) return null
    this.played.push(result.value)
    return result.value
  }
}
