import type { Side } from './lines'
import type { PracticeGame } from './PracticeGame'

/** What a screen draws of its game. */
export interface GameView {
  readonly fen: string
  readonly ply: number
  readonly orientation: Side
}

export const gameView = (game: PracticeGame): GameView => ({
  fen: game.fen,
  ply: game.ply,
  orientation: game.orientation,
})

/**
 * Whether a screen is shown. Answers of book queries and timers check it, so that nothing lands
 * in a screen that has been discarded. `attach` is called when the screen is shown and returns
 * what discards it.
 */
export class ScreenLife {
  private shown = false

  get isShown(): boolean {
    return this.shown
  }

  attach(onDiscard: () => void): () => void {
    this.shown = true
    return () => {
      this.shown = false
      onDiscard()
    }
  }
}

/** "<p> / <n>" with p held within 0 .. n, and the filled share of a progress bar in whole percent. */
export function passProgress(ply: number, plyCount: number): { readonly ply: number; readonly percent: number } {
  if (plyCount <= 0) return { ply: 0, percent: 0 }
  const held = Math.min(Math.max(ply, 0), plyCount)
  return { ply: held, percent: Math.min(100, Math.round((held / plyCount) * 100)) }
}
