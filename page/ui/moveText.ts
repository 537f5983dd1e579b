// Moves and lines as the page writes them.

/** "4. Nxd4" for a White move, "1... c5" for a Black one; `ply` is 1-based. */
export function moveLabel(ply: number, san: string): string {
  return ply % 2 === 1 ? `${(ply + 1) / 2}. ${san}` : `${ply / 2}... ${san}`
}

/** "1. e4 c5", "2. Nf3", ...: the moves numbered in pairs from the start position. */
function movePairs(moves: readonly string[]): string[] {
  const pairs: string[] = []
  for (let index = 0; index < moves.length; index += 2) {
    pairs.push([`${index / 2 + 1}.`, ...moves.slice(index, index + 2)].join(' '))
  }
  return pairs
}

/** The whole line, its numbered pairs two blanks apart. */
export function fullLineText(moves: readonly string[]): string {
  return movePairs(moves).join('  ')
}

/** The first `n` moves of a line, its numbered pairs one blank apart. */
export function firstMovesText(moves: readonly string[], n = 6): string {
  return movePairs(moves.slice(0, n)).join(' ')
}
