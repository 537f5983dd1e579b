/**
 * The one locale-aware name comparison of the page. Opening names are English, so the collation
 * is English ("en", default strength: accents and case tell names apart, punctuation counts) in
 * every locale; the native tests rank names the same way with ICU.
 */
export const nameCollator = new Intl.Collator('en')

/**
 * The rank of every line's name in collation order, by line index: 0 for the first name, one more
 * for each name the collator tells apart from the one before; equal names share a rank.
 */
export function rankNames(names: readonly string[]): number[] {
  const order = names.map((_, index) => index).sort((a, b) => nameCollator.compare(names[a]!, names[b]!))
  const ranks = new Array<number>(names.length)
  let rank = 0
  order.forEach((index, position) => {
    if (position > 0 && nameCollator.compare(names[order[position - 1]!]!, names[index]!) !== 0) rank += 1
    ranks[index] = rank
  })
  return ranks
}
