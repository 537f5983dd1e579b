import type { ReplayResult } from '../book'

/** The three move histories of a line, one entry per ply from the start position. */
export interface LineHistories {
  readonly sanHistory: readonly string[]
  readonly uciHistory: readonly string[]
  readonly epdHistory: readonly string[]
}

/**
 * How the board gets from the line it holds to the first `targetPlies` plies of a replayed line:
 * frames from `firstPly` to `lastPly`, one ply per step, with the histories taken from `source`.
 * Forward plays on from the board's position, backward takes moves back, and a restart first
 * returns to the start position.
 */
export interface ReplayPlan {
  readonly restart: boolean
  readonly source: LineHistories
  readonly firstPly: number
  readonly lastPly: number
}

export function planReplay(board: LineHistories, target: ReplayResult, targetPlies: number): ReplayPlan {
  const boardPlies = board.uciHistory.length
  const limit = Math.min(boardPlies, targetPlies)
  let common = 0
  while (common < limit && board.uciHistory[common] === target.uciHistory[common]) common += 1

  if (common === boardPlies) return { restart: false, source: target, firstPly: boardPlies, lastPly: targetPlies }
  if (common === targetPlies) return { restart: false, source: board, firstPly: boardPlies, lastPly: targetPlies }
  return { restart: true, source: target, firstPly: 0, lastPly: targetPlies }
}
