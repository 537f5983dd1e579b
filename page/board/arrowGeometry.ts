import type { BoardOrientation } from './bookStore'

// Board coordinates: one square is one unit, the top left corner of the board's picture is 0,0
// and y grows downwards. Every size below is in squares.
export const arrowStartOffset = 0.32
export const arrowHeadLength = 0.45
export const arrowHeadWidth = 0.42
export const arrowTipInset = 0.08
export const arrowShaftWidth = 0.2
export const badgeRadius = 0.24
export const badgeOutlineWidth = 0.045
export const badgeTextSize = 0.3
// A count's digits are set at equal widths (tabular figures); in bold at most 0.7 em each in the
// sans faces the page falls back to (DejaVu Sans, the widest of them, has 0.696 em).
const badgeDigitWidth = 0.7 * badgeTextSize
// How far a long count's pill reaches past its text at either end, so that the round ends clear
// the digits and two four-digit pills on neighbouring files stay apart.
const badgePillInset = 0.055
// Digits stand on the baseline and reach about 0.72 em above it in those faces, so a baseline
// this far below the badge's centre centres them. A shift of the baseline, rather than a baseline
// keyword, because the web views place a keyword's baseline differently (one draws the digits
// against the top of the ring).
export const badgeBaselineDrop = 0.36 * badgeTextSize

export interface Point {
  readonly x: number
  readonly y: number
}

/** The drawing of one arrow: its shaft, its head (tip first) and the centre of its count badge. */
export interface ArrowGeometry {
  readonly points: readonly Point[]
  readonly head: readonly [Point, Point, Point]
  readonly badge: Point
}

/**
 * The width of a count's badge, which is `2 * badgeRadius` high: a circle for one or two digits;
 * a longer count widens it into a pill with round ends that holds the digits.
 */
export function badgeWidth(count: number): number {
  const digits = String(count).length
  return digits <= 2 ? 2 * badgeRadius : digits * badgeDigitWidth + 2 * badgePillInset
}

/** The centre of a square ("e4") with the given side at the bottom. */
export function squareCentre(square: string, orientation: BoardOrientation): Point {
  const file = square.charCodeAt(0) - 'a'.charCodeAt(0)
  const rank = Number(square[1])
  return orientation === 'white' ? { x: file + 0.5, y: 8.5 - rank } : { x: 7.5 - file, y: rank - 0.5 }
}

/** Where a knight's L turns: the arrow runs along the long leg first, then onto the short one. */
export function knightCorner(from: Point, to: Point): Point {
  return Math.abs(to.x - from.x) > 1.5 ? { x: to.x, y: from.y } : { x: from.x, y: to.y }
}

const along = (point: Point, direction: Point, distance: number): Point => ({
  x: point.x + direction.x * distance,
  y: point.y + direction.y * distance,
})

/** The unit vector from `a` to `b`; a zero-length one counts as length 1. */
function unit(a: Point, b: Point): Point {
  const dx = b.x - a.x
  const dy = b.y - a.y
  const length = Math.hypot(dx, dy) || 1
  return { x: dx / length, y: dy / length }
}

/** A straight arrow, or an L for a knight, from the centre of one square to the centre of another. */
export function arrowGeometry(from: Point, to: Point, isKnight: boolean): ArrowGeometry {
  const corner = isKnight ? knightCorner(from, to) : null
  const headDirection = unit(corner ?? from, to)
  const normal = { x: -headDirection.y, y: headDirection.x }
  const start = along(from, unit(from, corner ?? to), arrowStartOffset)
  const tip = along(to, headDirection, -arrowTipInset)
  const base = along(tip, headDirection, -arrowHeadLength)
  return {
    points: corner ? [start, corner, base] : [start, base],
    head: [tip, along(base, normal, arrowHeadWidth / 2), along(base, normal, -arrowHeadWidth / 2)],
    badge: along(along(tip, headDirection, -0.55), normal, 0.4),
  }
}
