import {
  pieceAt,
  playMoveBySquares,
  playSanMove,
  readFen,
  startFen,
  type EngineResult,
  type Piece,
  type PlayedMove,
  type SanMode,
} from './chess'

/**
 * A game on top of the engine's stateless chess calls: a starting position and the moves played
 * from it, each with the position it led to. Refused moves change nothing.
 */
export class ChessGame {
  private startingFen = startFen
  private played: PlayedMove[] = []

  /** FEN of the current position. */
  fen(): string {
    return this.played.at(-1)?.fen ?? this.startingFen
  }

  /** The moves from the starting position, oldest first; a new list on every call. */
  history(): PlayedMove[] {
    return [...this.played]
  }

  /** Plays the legal move from `from` to `to`; `promotion` ("q", "r", "b", "n") is needed for a promoting move. */
  moveBySquares(from: string, to: string, promotion?: string): PlayedMove | null {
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
    this.startingFen = startFen
    this.played = []
  }

  /** Starts again from a FEN; a malformed FEN is refused and leaves the game as it was. */
  load(fen: string): boolean {
    const read = readFen(fen)
    if (!read.ok) return false
    this.startingFen = read.value
    this.played = []
    return true
  }

  /** The piece on a square ("e4"), or null for an empty square or a text that names no square. */
  pieceAt(square: string): Piece | null {
    const result = pieceAt(this.fen(), square)
    return result.ok ? result.value : null
  }

  private append(result: EngineResult<PlayedMove>): PlayedMove | null {
    if (!result.ok) return null
    this.played.push(result.value)
    return result.value
  }
}
