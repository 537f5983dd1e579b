import initSqlJs, { type Database, type SqlJsStatic, type SqlValue } from 'sql.js'
import sqlWasmUrl from 'sql.js/dist/sql-wasm.wasm?url'
import { bookPath, lineColumns, linesQuery, positionsQuery } from './bookQueries'
import { nameCollator } from './collation'
import { startsWithMoves } from './moveLists'
import type { OpeningLine } from './openingLine'
import { timed } from './timed'

export interface OpeningRepository {
  loadAllLines(): Promise<readonly OpeningLine[]>
  search(query: string, limit?: number): Promise<OpeningLine[]>
  getFamilies(): Promise<OpeningLine[]>
  getRecommended(n?: number): Promise<OpeningLine[]>
  getVariationsForOpening(id: number): Promise<OpeningLine[]>
}

/** Where the book and the SQLite engine come from; the page's own origin unless told otherwise. */
export interface BookSources {
  /** Location of the SQLite WebAssembly module, whatever file name its loader asks for. */
  sqlWasm: string
  /** Fetches a path of the page's origin. */
  fetch: (path: string) => Promise<Response>
}

const pageSources: BookSources = { sqlWasm: sqlWasmUrl, fetch: (path) => fetch(path) }

const recommendedNames = ['Sicilian Defense', 'Ruy Lopez', "Queen's Gambit", 'Scotch Game', 'Italian Game']

/** Loads the opening book into memory; the database is closed again before this returns. */
export async function openOpeningRepository(sources: BookSources = pageSources): Promise<OpeningRepository> {
  // SQLite starts while the book downloads; neither needs the other.
  const [sqlite, bytes] = await Promise.all([
    timed('start SQLite', () => startSqlite(sources.sqlWasm)),
    timed('fetch', () => fetchBook(sources)),
  ])
  const lines = await timed('read lines', () => readBook(sqlite, bytes))
  return createRepository(lines)
}

// sql.js keeps its loader's options for the page's life, so the file locator is made in a scope of
// its own that holds the module's location and nothing else (never the book's bytes).
function startSqlite(wasmLocation: string): Promise<SqlJsStatic> {
  return initSqlJs({ locateFile: () => wasmLocation })
}

async function fetchBook(sources: BookSources): Promise<Uint8Array> {
  const response = await sources.fetch(bookPath)
  if (!response.ok) {
    throw new Error(
      `Failed to load ${bookPath} (HTTP ${response.status}). ` +
        'The opening database has not been built yet: run “make book” (or “make”) in the project folder.',
    )
  }
  return new Uint8Array(await response.arrayBuffer())
}

function readBook(sqlite: SqlJsStatic, bytes: Uint8Array): OpeningLine[] {
  const database = new sqlite.Database(bytes)
  try {
    return readLines(database)
  } finally {
    database.close()
  }
}

// Where each column stands in a line's array of values. The side to move is selected but not kept.
const at = Object.fromEntries(lineColumns.map((column, k) => [column, k])) as Record<string, number>

function readLines(database: Database): OpeningLine[] {
  const keysById = readPositionKeys(database)
  const rows = JSON.parse(readRow(database, linesQuery)[0] as string) as SqlValue[][]
  return rows.map((values) => {
    const id = values[at.id!] as number
    return {
      id,
      eco: values[at.eco!] as string,
      family: values[at.family!] as string,
      name: values[at.name!] as string,
      variation: (values[at.variation!] as string | null) ?? null,
      aliases: parseAliases(values[at.aliases!]),
      san: splitMoves(values[at.san_moves!]),
      uci: splitMoves(values[at.uci_moves!]),
      epdPerPly: keysById.get(id) ?? [],
      parentId: (values[at.parent_id!] as number | null) ?? null,
      source: values[at.source!] as string,
      plyCount: values[at.ply_count!] as number,
      isMainLine: values[at.is_main_line!] !== 0,
    }
  })
}

/** Each line's position keys in ply order. */
function readPositionKeys(database: Database): Map<number, string[]> {
  const [idList, plyList, keyList] = readRow(database, positionsQuery)
  const openingIds = JSON.parse(String(idList)) as number[]
  const plies = JSON.parse(String(plyList)) as number[]
  const keys = keyList === null || keyList === undefined ? [] : String(keyList).split('\n')
  // A key is one line of its list, so a line break inside a key would shift every key after it.
  if (plies.length !== openingIds.length || keys.length !== openingIds.length) {
    throw new Error('The opening book is damaged: a position key holds a line break.')
  }
  const keysById = new Map<number, string[]>()
  // A line's positions come together, so its list is looked up once for all of them.
  let id = NaN
  let lineKeys: string[] = []
  for (let k = 0; k < keys.length; k += 1) {
    if (openingIds[k] !== id) {
      id = openingIds[k]!
      lineKeys = keysById.get(id) ?? []
      keysById.set(id, lineKeys)
    }
    lineKeys[plies[k]! - 1] = keys[k]!
  }
  return keysById
}

/** The one row a statement answers with. */
function readRow(database: Database, sql: string): SqlValue[] {
  const statement = database.prepare(sql)
  try {
    statement.step()
    return statement.get()
  } finally {
    statement.free()
  }
}

/** The aliases column holds a JSON array of names; anything else reads as no aliases. */
function parseAliases(value: unknown): string[] {
  if (value === '[]') return []
  try {
    const parsed: unknown = JSON.parse(String(value))
    return Array.isArray(parsed) ? parsed.filter((item): item is string => typeof item === 'string') : []
  } catch {
    return []
  }
}

// Any white space but a single blank between two moves.
const irregularBlanks = /[^\S ]|^ | $| {2}/

function splitMoves(value: unknown): string[] {
  const text = String(value ?? '')
  // Moves as the book builder writes them, one blank apart, split far faster at the blank alone.
  if (!irregularBlanks.test(text)) return text === '' ? [] : text.split(' ')
  const trimmed = text.trim()
  return trimmed === '' ? [] : trimmed.split(/\s+/)
}

const isFamilyNamed = (line: OpeningLine) => line.name === line.family

/** Lower-cased texts a search compares against, derived once per line. */
interface SearchKey {
  line: OpeningLine
  text: string
  eco: string
  name: string
  family: string
}

function createRepository(lines: readonly OpeningLine[]): OpeningRepository {
  const byId = new Map(lines.map((line) => [line.id, line]))
  // Made at the first search rather than with the repository, which start-up waits for.
  let searchKeys: SearchKey[] | undefined

  function search(query: string, limit = 50): OpeningLine[] {
    const q = query.trim().toLowerCase()
    if (q === '') return []
    const words = q.split(/\s+/)
    const rank = (key: SearchKey) =>
      key.eco === q ? 0 : key.name.startsWith(q) ? 1 : key.family.startsWith(q) ? 2 : 3
    searchKeys ??= lines.map(searchKeyOf)
    return searchKeys
      .filter((key) => words.every((word) => key.text.includes(word)))
      .map((key) => ({ line: key.line, rank: rank(key) }))
      .sort((a, b) => a.rank - b.rank || a.line.plyCount - b.line.plyCount)
      .slice(0, Math.max(0, limit))
      .map((hit) => hit.line)
  }

  function getFamilies(): OpeningLine[] {
    const representatives = new Map<string, OpeningLine>()
    for (const line of lines) {
      const current = representatives.get(line.family)
      if (!current || replacesRepresentative(line, current)) representatives.set(line.family, line)
    }
    return [...representatives.values()].sort((a, b) => nameCollator().compare(a.family, b.family))
  }

  function getRecommended(n = 5): OpeningLine[] {
    const picked: OpeningLine[] = []
    const isPicked = (line: OpeningLine) => picked.includes(line)
    for (const name of recommendedNames) {
      if (picked.length >= n) break
      const line = lines.find((candidate) => candidate.name === name)
      if (line && !isPicked(line)) picked.push(line)
    }
    if (picked.length < n) {
      const fill = lines
        .filter((line) => isFamilyNamed(line) && !isPicked(line))
        .sort((a, b) => nameCollator().compare(a.name, b.name))
      picked.push(...fill.slice(0, n - picked.length))
    }
    return picked
  }

  function getVariationsForOpening(id: number): OpeningLine[] {
    const opening = byId.get(id)
    if (!opening) return []
    let variations = lines.filter((line) => line.parentId === id)
    if (variations.length === 0) {
      variations = lines.filter((line) => line !== opening && line.variation !== null && extendsMoves(line, opening))
    }
    return variations.sort(
      (a, b) =>
        Number(b.isMainLine) - Number(a.isMainLine) ||
        a.plyCount - b.plyCount ||
        nameCollator().compare(a.name, b.name),
    )
  }

  // Every operation delivers its result after the caller's current step; callers drop stale answers.
  return {
    loadAllLines: async () => lines,
    search: async (query, limit) => search(query, limit),
    getFamilies: async () => getFamilies(),
    getRecommended: async (n) => getRecommended(n),
    getVariationsForOpening: async (id) => getVariationsForOpening(id),
  }
}

function searchKeyOf(line: OpeningLine): SearchKey {
  const [eco, name, family] = [line.eco, line.name, line.family].map((text) => text.toLowerCase()) as [
    string,
    string,
    string,
  ]
  return { line, eco, name, family, text: `${name} ${line.aliases.join(' ').toLowerCase()} ${eco}` }
}

/** A family-named line beats one that is not; otherwise strictly fewer plies win. */
function replacesRepresentative(line: OpeningLine, current: OpeningLine): boolean {
  if (isFamilyNamed(line) !== isFamilyNamed(current)) return isFamilyNamed(line)
  return line.plyCount < current.plyCount
}

/** True when the line's moves are the opening's moves followed by at least one more. */
function extendsMoves(line: OpeningLine, opening: OpeningLine): boolean {
  return line.uci.length > opening.uci.length && startsWithMoves(line.uci, opening.uci)
}
