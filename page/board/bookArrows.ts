import { fenStringToPositionObject } from 'react-chessboard'
import { startsWithMoves, type NextBookMove, type OpeningLine } from '../book'
import { candidateContinuations, groupCandidates } from './candidates'
import type { BookStoreFields } from './bookStore'
import { displayedLines, isStudying } from './displayedLines'

export type ArrowColor = 'green' | 'orange'

export const arrowColours: Readonly<Record<ArrowColor, string>> = { green: '#22c55e', orange: '#f97316' }

/** At most this many orange arrows are drawn. */
export const maxSecondaryArrows = 6

/** One book-move arrow to draw. */
export interface BookArrow {
  readonly from: string
  readonly to: string
  /** Unique within one arrow list. */
  readonly uci: string
  readonly color: ArrowColor
  /** The piece on `from` is a knight, so the arrow is drawn as an L. */
  readonly isKnight: boolean
  /** The book lines behind the move; a badge shows it when above 1. */
  readonly count: number
}

export interface ArrowInputs {
  readonly fen: string
  readonly uciHistory: readonly string[]
  /** The position key after the last played ply; null with no moves. */
  readonly currentEpd: string | null
  readonly displayedVariation: OpeningLine | null
  readonly displayedOpening: OpeningLine | null
  /** The lines to look for continuations in. */
  readonly candidates: readonly OpeningLine[]
  readonly nextBookMoves: readonly NextBookMove[]
}

/** The fields of the main store that the arrows are chosen from. */
export type ArrowSource = Pick<
  BookStoreFields,
  | 'currentFEN'
  | 'currentUCIHistory'
  | 'epdHistory'
  | 'bookState'
  | 'studyVariations'
  | 'selectedOpeningId'
  | 'selectedVariationId'
  | 'book'
  | 'searchQuery'
>

/** The line on display, and the studied opening's variations while it is studied, else the book's. */
export function arrowInputsOf(state: ArrowSource): ArrowInputs {
  const displayed = displayedLines(state)
  return {
    fen: state.currentFEN,
    uciHistory: state.currentUCIHistory,
    currentEpd: state.epdHistory.at(-1) ?? null,
    displayedVariation: displayed.variation,
    displayedOpening: displayed.opening,
    candidates: isStudying(state) ? state.studyVariations : state.bookState.availableVariations,
    nextBookMoves: state.bookState.nextBookMoves,
  }
}

/** The line's move after the played ones, when the line begins with exactly those. */
function nextMoveOf(line: OpeningLine | null, played: readonly string[]): string | null {
  if (!line || line.plyCount <= played.length) return null
  return startsWithMoves(line.uci, played) ? (line.uci[played.length] ?? null) : null
}

/**
 * Green: the next move of the line on display, else the book move with the most lines. Orange:
 * the other moves the candidate groups continue with, most lines first, ties in the order first
 * counted, at most `maxSecondaryArrows`.
 */
export function bookArrows(inputs: ArrowInputs): BookArrow[] {
  const played = inputs.uciHistory
  const green =
    nextMoveOf(inputs.displayedVariation, played) ??
    nextMoveOf(inputs.displayedOpening, played) ??
    inputs.nextBookMoves[0]?.uci ??
    null

  const candidates = candidateContinuations(inputs.candidates, played, inputs.currentEpd, inputs.displayedOpening)
  // A Map keeps the order in which moves were first counted, which breaks ties below.
  const counts = new Map<string, number>()
  for (const group of groupCandidates(candidates)) {
    const move = group.item.line.uci[group.item.matchingPlyIndex]
    if (move) counts.set(move, (counts.get(move) ?? 0) + group.lineCount)
  }

  const moves: { uci: string; color: ArrowColor; count: number }[] = []
  if (green !== null) moves.push({ uci: green, color: 'green', count: counts.get(green) ?? 1 })
  const secondary = [...counts]
    .filter(([uci]) => uci !== green)
    .sort((a, b) => b[1] - a[1])
    .slice(0, maxSecondaryArrows)
  for (const [uci, count] of secondary) moves.push({ uci, color: 'orange', count })
  if (moves.length === 0) return []

  // The board widget's own reading of the position, so the arrows agree with the pieces drawn.
  const position = fenStringToPositionObject(inputs.fen, 8, 8)
  return moves.map(({ uci, color, count }) => {
    const from = uci.slice(0, 2)
    return { from, to: uci.slice(2, 4), uci, color, isKnight: position[from]?.pieceType[1] === 'N', count }
  })
}
