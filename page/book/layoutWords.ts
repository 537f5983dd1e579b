// The words of the engine's compact layout, from the one table that the module's C++ header is
// written from too (engine/wasm/layout/layout_words.json): each record's words by their place, in
// the table's order, and each flag set's flags as bits, the first the lowest.
import table from '../../engine/wasm/layout/layout_words.json'

/** A record of words: each word's place in it, and its number of words. */
export interface LayoutRecord<W> {
  readonly at: { readonly [K in keyof W]: number }
  readonly size: number
}

/** Each flag of a set as its bit. */
export type LayoutFlags<F> = { readonly [K in keyof F]: number }

type Records = typeof table.records
type FlagSets = typeof table.flags

function placesOf<W extends object>(words: W): LayoutRecord<W> {
  const at: Record<string, number> = {}
  Object.keys(words).forEach((word, place) => (at[word] = place))
  return { at: at as LayoutRecord<W>['at'], size: Object.keys(words).length }
}

function bitsOf<F extends object>(flags: F): LayoutFlags<F> {
  const bits: Record<string, number> = {}
  Object.keys(flags).forEach((flag, bit) => (bits[flag] = 1 << bit))
  return bits as LayoutFlags<F>
}

export const layoutRecords = Object.fromEntries(
  Object.entries(table.records).map(([name, { words }]) => [name, placesOf(words)]),
) as { readonly [R in keyof Records]: LayoutRecord<Records[R]['words']> }

export const layoutFlags = Object.fromEntries(
  Object.entries(table.flags).map(([name, { flags }]) => [name, bitsOf(flags)]),
) as { readonly [S in keyof FlagSets]: LayoutFlags<FlagSets[S]['flags']> }
