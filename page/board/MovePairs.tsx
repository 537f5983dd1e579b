import type { ReactNode } from 'react'

interface MovePairsProps {
  plies: number
  /** Draws the move of a 0-based ply. */
  move: (ply: number) => ReactNode
  className: string
}

/**
 * Moves numbered in pairs from the start position ("1. e4 e5", "2. Nf3"), one list item per pair so
 * that a pair never breaks across rows.
 */
export function MovePairs({ plies, move, className }: MovePairsProps) {
  const pairs = []
  for (let ply = 0; ply < plies; ply += 2) {
    pairs.push(
      <li key={ply} className="whitespace-nowrap">
        <span className="text-slate-500 select-none">{ply / 2 + 1}.</span> {move(ply)}
        {ply + 1 < plies && <> {move(ply + 1)}</>}
      </li>,
    )
  }
  return <ol className={className}>{pairs}</ol>
}
