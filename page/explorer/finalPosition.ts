import { replayLine, type OpeningLine } from '../book'

/** The FEN after each line's last move, by line id, kept for the page's life; only successful replays. */
export const finalFenCache = new Map<number, string>()

/** The position a line ends in; null when the line cannot be replayed (a later call tries again). */
export function finalFenOf(line: OpeningLine): string | null {
  const cached = finalFenCache.get(line.id)
  if (cached !== undefined) return cached
  try {
    const { fen } = replayLine(line.san, line.san.length - 1)
    finalFenCache.set(line.id, fen)
    return fen
  } catch {
    return null
  }
}

/** Milliseconds the pointer rests on the eye before the preview opens. */
export const previewHoverDelayMs = 130
/** The preview's width in pixels. */
export const previewWidthPx = 208

export interface Point {
  readonly x: number
  readonly y: number
}

/**
 * Where the preview's top left corner goes for an eye whose left edge and vertical centre are at
 * `anchor`: 10 px left of the eye and 140 px above its centre, kept 8 px inside the window's left
 * and top edges, and raised when low so that 300 px remain below it.
 */
export function previewPlacement(anchor: Point, windowHeight: number): { left: number; top: number } {
  return {
    left: Math.max(8, anchor.x - previewWidthPx - 10),
    top: Math.min(Math.max(8, anchor.y - 140), Math.max(8, windowHeight - 300)),
  }
}
