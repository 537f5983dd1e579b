import { nameRanks } from './collation'
import { callEngine, isFailure, type EngineLayout } from './engine'
import { layoutFlags, layoutRecords } from './layoutWords'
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
  /**
   * The same order as a plain array, which the variations further on are read from: reading a
   * frozen array's places costs about twice as much.
   */
  readonly variationPlaces: readonly OpeningLine[]
  /** The engine's number for this load of the lines; a later load replaces it. */
  readonly engineBook: number
}

/** What the engine keeps of a line. */
export type BookLine = Pick<
  OpeningLine,
  'id' | 'family' | 'name' | 'variation' | 'san' | 'uci' | 'epdPerPly' | 'plyCount' | 'isMainLine'
>

const { BookHeader: header, BookColumn: column, LoadedBook: loadedBook } = layoutRecords
const { LineFlag: lineFlag } = layoutFlags

/**
 * The lines in the engine's book layout (BookHeader in layoutWords): the header, a column of each
 * line's numbers, then each line's keys as places in the list of distinct keys. The texts: those
 * keys, each line's family, name and variation (when it has one), then every line's UCI moves, then
 * every line's SAN moves. Most positions are reached by many lines, so each key crosses once.
 */
export function bookLayout(lines: readonly BookLine[], ranks: ReadonlyMap<string, number>): EngineLayout {
  const n = lines.length
  let keyPlaces = 0
  for (const line of lines) keyPlaces += line.epdPerPly.length
  const words = new Int32Array(header.size + column.size * n + keyPlaces)
  // Where each column's word of the first line stands.
  const columnStart = (place: number) => header.size + place * n
  const ids = columnStart(column.at.id)
  const nameRanks = columnStart(column.at.nameRank)
  const plyCounts = columnStart(column.at.plyCount)
  const flagWords = columnStart(column.at.flags)
  const uciCounts = columnStart(column.at.uciCount)
  const sanCounts = columnStart(column.at.sanCount)
  const keyCounts = columnStart(column.at.keyCount)
  const keyPlace = new Map<string, number>()
  const keys: string[] = []
  const names: string[] = []
  const uci: string[] = []
  const san: string[] = []
  let place = header.size + column.size * n
  let before: BookLine | undefined
  let placesBefore = place
  for (let k = 0; k < n; k += 1) {
    const line = lines[k]!
    words[ids + k] = line.id
    words[nameRanks + k] = ranks.get(line.name) ?? 0
    words[plyCounts + k] = line.plyCount
    words[flagWords + k] = (line.isMainLine ? lineFlag.mainLine : 0) | (line.variation === null ? 0 : lineFlag.hasVariation)
    words[uciCounts + k] = line.uci.length
    words[sanCounts + k] = line.san.length
    words[keyCounts + k] = line.epdPerPly.length
    // Lines of the book come mostly grouped by their first moves, so a key equal to the line
    // before's at the same ply takes that key's place, and only the others are looked up.
    const placesHere = place
    for (let ply = 0; ply < line.epdPerPly.length; ply += 1) {
      const key = line.epdPerPly[ply]!
      let known = before !== undefined && before.epdPerPly[ply] === key ? words[placesBefore + ply] : keyPlace.get(key)
      if (known === undefined) keyPlace.set(key, (known = keys.push(key) - 1))
      words[place++] = known
    }
    before = line
    placesBefore = placesHere
    names.push(line.family, line.name)
    if (line.variation !== null) names.push(line.variation)
    if (line.uci.length > 0) uci.push(line.uci.join('\0'))
    if (line.san.length > 0) san.push(line.san.join('\0'))
  }
  words[header.at.lineCount] = n
  words[header.at.keyCount] = keys.length
  // Each kind of text as one text joined by NUL, which is encoded in one call: for a page that has
  // just started, that costs far less than writing the many short texts one by one.
  const joined = (list: readonly string[]) => (list.length === 0 ? [] : [list.join('\0')])
  return { words, texts: [...joined(keys), ...joined(names), ...joined(uci), ...joined(san)] }
}

/**
 * Hands the lines (in load order) to the engine in one crossing, with the rank of every name in
 * the page's collation, and builds the page's maps. Throws when the engine refuses the lines.
 */
export function buildBookIndex(lines: readonly OpeningLine[]): BookIndex {
  const ranks = nameRanks(lines.map((line) => line.name))
  const loaded = callEngine('_vevuru_load_book', bookLayout(lines, ranks))
  if (isFailure(loaded)) throw new Error(`The engine refused the opening book: ${loaded.error.message}`)
  // The loaded book's words, the family roots' indices, then the variation order.
  const { words } = loaded
  const engineBook = words[loadedBook.at.bookNumber]!
  const rootCount = words[loadedBook.at.rootCount]!
  const byFamilyRoot = new Map<string, OpeningLine>()
  for (let k = 0; k < rootCount; k += 1) {
    const root = lines[words[loadedBook.size + k]!]
    if (root) byFamilyRoot.set(root.family, root)
  }
  const variationPlaces = Array.from(words.subarray(loadedBook.size + rootCount), (index) => lines[index]!)
  const variationOrder = Object.freeze([...variationPlaces])
  const byId = new Map(lines.map((line) => [line.id, line]))
  return { lines, byId, byFamilyRoot, variationOrder, variationPlaces, engineBook }
}
