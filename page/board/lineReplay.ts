import { commonPrefixLength, type PlayedMove } from '../book'

/**
 * How the board gets from the moves it holds to a replayed line: frames from `firstPly` to
 * `lastPly`, one ply per step, each showing the first plies of `source`. Forward plays on from
 * the board's position, backward takes moves back, and otherwise the replay starts again from
 * the start position.
 */
export interface ReplayPlan {
  readonly source: readonly PlayedMove[]
  readonly firstPly: number
  readonly lastPly: number
}

export function planReplay(board: readonly PlayedMove[], target: readonly PlayedMove[]): ReplayPlan {
  const ucis = (moves: readonly PlayedMove[]) => moves.map((move) => move.uci)
  const common = commonPrefixLength(ucis(board), ucis(target))
  if (common === board.length) return { source: target, firstPly: board.length, lastPly: target.length }
  if (common === target.length) return { source: board, firstPly: board.length, lastPly: target.length }
  return { source: target, firstPly: 0, lastPly: target.length }
}
