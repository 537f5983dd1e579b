import { ChessGame, isPromotionLetter, isSquare } from '../book'
import type { Side } from './lines'

/**
 * The chess game of one practice screen, apart from the main board's, with a player for one
 * scheduled move. Every scheduling and every cancellation raises `generation`, so a move whose
 * number is no longer current is never played; a dropped move's promise never settles.
 */
export class PracticeGame {
  private readonly game = new ChessGame()
  private readonly listeners = new Set<() => void>()
  private pendingMove: ReturnType<typeof setTimeout> | null = null
  fen = this.game.fen()
  ply = 0
  orientation: Side = 'white'
  generation = 0

  /** Calls `listener` after every change of `fen`, `ply` or `orientation`; returns the unsubscribe. */
  subscribe(listener: () => void): () => void {
    this.listeners.add(listener)
    return () => this.listeners.delete(listener)
  }

  get hasPendingMove(): boolean {
    return this.pendingMove !== null
  }

  setOrientation(side: Side): void {
    this.orientation = side
    this.changed()
  }

  reset(): void {
    this.cancelAutoplay()
    this.game.reset()
    this.changed()
  }

  /** Plays the legal move between the squares; returns its UCI, or null when there is none. */
  tryUserMove(from: string, to: string, promotion = 'q'): string | null {
    if (!isSquare(from) || !isSquare(to)) return null
    const letter = isPromotionLetter(promotion) ? promotion : 'q'
    const played = this.attempt(() => this.game.moveBySquares(from, to, letter))
    if (!played) return null
    this.changed()
    return played.uci
  }

  /** Plays a UCI move ("e2e4", "e7e8q"; a missing promotion letter means a queen). */
  playUci(uci: string): boolean {
    if (uci.length < 4) return false
    return this.tryUserMove(uci.slice(0, 2), uci.slice(2, 4), uci.slice(4, 5) || 'q') !== null
  }

  undo(): void {
    this.cancelAutoplay()
    if (this.game.undo()) this.changed()
  }

  /** Plays `uci` after `delayMs` unless a newer scheduling or a cancellation comes first. */
  autoplay(uci: string, delayMs: number): Promise<boolean> {
    if (this.pendingMove !== null) clearTimeout(this.pendingMove)
    const generation = ++this.generation
    return new Promise((resolve) => {
      this.pendingMove = setTimeout(() => {
        this.pendingMove = null
        if (generation === this.generation) resolve(this.playUci(uci))
      }, delayMs)
    })
  }

  cancelAutoplay(): void {
    this.generation += 1
    if (this.pendingMove !== null) clearTimeout(this.pendingMove)
    this.pendingMove = null
  }

  // The rules' failures (a malformed square, an engine not loaded) leave the game as it was.
  private attempt<T>(move: () => T | null): T | null {
    try {
      return move()
    } catch {
      return null
    }
  }

  private changed(): void {
    this.fen = this.game.fen()
    this.ply = this.game.history().length
    for (const listener of this.listeners) listener()
  }
}
