import { nameRanks } from './collation'
import { callEngine, isFailure, type EngineLayout } from './engine'
import type { OpeningLine } from './openingLine'

/**
 * The loaded book on the page's side. The move trie and the position index live in the engine,
 * which answers with each line's index in `lines`; these maps turn ids back into records.
 */
export interface BookIndex {
  /** Every line in load order. */
  readonly lines: readonly OpeningLine[]
  readonly byId: ReadonlyMap<number, OpeningLine>
  /** Family name to its shortest family-level line (the smaller id among equally short ones). */
  readonly byFamilyRoot: ReadonlyMap<string, OpeningLine>
  /**
   * The lines with a variation in the engine's order (fewer plies, then name), frozen: the
   * available variations of every classification are runs of it.
   */
  readonly variationOrder: readonly OpeningLine[]
  /** The engine's number for this load of the lines; a later load replaces it. */
  readonly engineBook: number
}

/** What the engine keeps of a line. */
export type BookLine = Pick<
  OpeningLine,
  'id' | 'family' | 'name' | 'variation' | 'san' | 'uci' | 'epdPerPly' | 'plyCount' | 'isMainLine'
>

const mainLineFlag = 1
const variationFlag = 2
const columnCount = 7

/**
 * The lines in the engine's book layout: their count, seven columns of numbers, then each line's
 * family, name, variation (when it has one), UCI moves, SAN moves and position keys.
 */
export function bookLayout(lines: readonly BookLine[], ranks: ReadonlyMap<string, number>): EngineLayout {
  const n = lines.length
  const words = new Int32Array(1 + columnCount * n)
  words[0] = n
  const texts: (string | readonly string[])[] = []
  lines.forEach((line, k) => {
    words[1 + k] = line.id
    words[1 + n + k] = ranks.get(line.name) ?? 0
    words[1 + 2 * n + k] = line.plyCount
    words[1 + 3 * n + k] = (line.isMainLine ? mainLineFlag : 0) | (line.variation === null ? 0 : variationFlag)
    words[1 + 4 * n + k] = line.uci.length
    words[1 + 5 * n + k] = line.san.length
    words[1 + 6 * n + k] = line.epdPerPly.length
    texts.push(line.family, line.name)
    if (line.variation !== null) texts.push(line.variation)
    texts.push(line.uci, line.san, line.epdPerPly)
  })
  return { words, texts }
}

/**
 * Hands the lines (in load order) to the engine in one crossing, with the rank of every name in
 * the page's collation, and builds the page's maps. Throws when the engine refuses the lines.
 */
export function buildBookIndex(lines: readonly OpeningLine[]): BookIndex {
  const ranks = nameRanks(lines.map((line) => line.name))
  const loaded = callEngine('_vevuru_load_book', bookLayout(lines, ranks))
  if (isFailure(loaded)) throw new Error(`The engine refused the opening book: ${loaded.error.message}`)
  // The book's number, the number of family roots, their indices, then the variation order.
  const { words } = loaded
  const engineBook = words[0]!
  const rootCount = words[1]!
  const byFamilyRoot = new Map<string, OpeningLine>()
  for (let k = 0; k < rootCount; k += 1) {
    const root = lines[words[2 + k]!]
    if (root) byFamilyRoot.set(root.family, root)
  }
  const variationOrder = Object.freeze(Array.from(words.subarray(2 + rootCount), (index) => lines[index]!))
  const byId = new Map(lines.map((line) => [line.id, line]))
  return { lines, byId, byFamilyRoot, variationOrder, engineBook }
}
