import type { OpeningLine } from '../book'
import { PracticeGame } from './PracticeGame'

export type Side = 'white' | 'black'

/** The UCI at a 0-based ply index of the line, or null outside it. */
export function bookMoveAt(line: OpeningLine, plyIndex: number): string | null {
  return plyIndex >= 0 && plyIndex < line.uci.length ? line.uci[plyIndex]! : null
}

/** White moves at even ply indexes, Black at odd ones. */
export function isSideToMove(plyIndex: number, side: Side): boolean {
  return (plyIndex % 2 === 0) === (side === 'white')
}

/** The name practice shows and compares a variation under. */
export function variationLabel(line: OpeningLine): string {
  return line.variation ?? line.name
}

/**
 * Why the line cannot be played out from the start position, as a sentence that names it, or
 * null when every one of its plies is a legal move. A drill or a playback shows this instead of
 * stopping halfway.
 */
export function unplayableLineText(line: OpeningLine): string | null {
  const game = new PracticeGame()
  for (let index = 0; index < line.plyCount; index += 1) {
    const uci = bookMoveAt(line, index)
    if (uci === null || !game.playUci(uci)) return unplayableMoveText(line, index)
  }
  return null
}

/** The sentence for a line whose move at a 0-based ply index cannot be played. */
export function unplayableMoveText(line: OpeningLine, plyIndex: number): string {
  const move = bookMoveAt(line, plyIndex) ?? 'missing'
  return `The line “${line.name}” cannot be played: its move ${plyIndex + 1} (${move}) is not legal in its position.`
}
