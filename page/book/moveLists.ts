// How two lists of move texts (SAN or UCI) relate, compared position by position.

/** The number of leading positions at which both lists hold the same text. */
export function commonPrefixLength(a: readonly string[], b: readonly string[]): number {
  const limit = Math.min(a.length, b.length)
  let length = 0
  while (length < limit && a[length] === b[length]) length += 1
  return length
}

/** The first index at which the lists differ, or −1 when one is a prefix of the other. */
export function firstDifference(a: readonly string[], b: readonly string[]): number {
  const length = commonPrefixLength(a, b)
  return length < Math.min(a.length, b.length) ? length : -1
}

/** `moves` begins with every move of `prefix`, in order (a list always begins with the empty one). */
export function startsWithMoves(moves: readonly string[], prefix: readonly string[]): boolean {
  return prefix.length <= moves.length && commonPrefixLength(moves, prefix) === prefix.length
}
