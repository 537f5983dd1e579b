import { nameRanks } from './collation'
import { callEngine, isFailure } from './engine'
import type { OpeningLine } from './openingLine'

/**
 * The loaded book on the page's side. The move trie and the position index live in the engine,
 * which answers with line ids; these maps turn them back into the page's own records.
 */
export interface BookIndex {
  /** Every line in load order. */
  readonly lines: readonly OpeningLine[]
  readonly byId: ReadonlyMap<number, OpeningLine>
  /** Family name to its shortest family-level line (the smaller id among equally short ones). */
  readonly byFamilyRoot: ReadonlyMap<string, OpeningLine>
  /** The engine's number for this load of the lines; a later load replaces it. */
  readonly engineBook: number
}

/**
 * Hands the lines (in load order) to the engine in one crossing, with the rank of every name in
 * the page's collation, and builds the page's maps. Throws when the engine refuses the lines.
 */
export function buildBookIndex(lines: readonly OpeningLine[]): BookIndex {
  const ranks = nameRanks(lines.map((line) => line.name))
  const payload = lines.map((line) => ({
    id: line.id,
    family: line.family,
    name: line.name,
    variation: line.variation,
    san: line.san,
    uci: line.uci,
    epdPerPly: line.epdPerPly,
    plyCount: line.plyCount,
    isMainLine: line.isMainLine,
    nameRank: ranks.get(line.name),
  }))
  const loaded = callEngine('_vevuru_load_book', JSON.stringify(payload))
  if (isFailure(loaded)) throw new Error(`The engine refused the opening book: ${loaded.error.message}`)
  const byId = new Map(lines.map((line) => [line.id, line]))
  const byFamilyRoot = new Map<string, OpeningLine>()
  for (const id of loaded.familyRoots) {
    const root = byId.get(id)
    if (root) byFamilyRoot.set(root.family, root)
  }
  return { lines, byId, byFamilyRoot, engineBook: loaded.book }
}
