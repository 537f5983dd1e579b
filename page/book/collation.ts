let collator: Intl.Collator | null = null

/**
 * The one locale-aware name comparison of the page. Opening names are English, so the collation
 * is English ("en", default strength: accents and case tell names apart, punctuation counts) in
 * every locale; the native tests rank names the same way with ICU. Made at first use, since making
 * it costs a fresh page some 15 ms.
 */
export function nameCollator(): Intl.Collator {
  collator ??= new Intl.Collator('en')
  return collator
}

/**
 * The rank of every line's name in collation order, by line index: 0 for the first name, one more
 * for each name the collator tells apart from the one before; equal names share a rank.
 */
export function rankNames(names: readonly string[]): number[] {
  const { compare } = nameCollator()
  const order = names.map((_, index) => index).sort((a, b) => compare(names[a]!, names[b]!))
  const ranks = new Array<number>(names.length)
  let rank = 0
  order.forEach((index, position) => {
    if (position > 0 && compare(names[order[position - 1]!]!, names[index]!) !== 0) rank += 1
    ranks[index] = rank
  })
  return ranks
}

// Every name ranked so far, in one table for the whole page: the book index and the explorer's
// sorts read the same ranks, and the book's few thousand names are ranked once.
const rankedNames = new Map<string, number>()

/**
 * The page-wide rank of each of `names` (see rankNames). Names the table does not hold yet are
 * ranked together with the ones it holds; the order among those already held never changes.
 */
export function nameRanks(names: Iterable<string>): ReadonlyMap<string, number> {
  const unseen = new Set<string>()
  for (const name of names) if (!rankedNames.has(name)) unseen.add(name)
  if (unseen.size > 0) {
    const all = [...rankedNames.keys(), ...unseen]
    rankNames(all).forEach((rank, index) => rankedNames.set(all[index]!, rank))
  }
  return rankedNames
}
