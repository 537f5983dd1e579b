import initSqlJs from 'sql.js'
import { beforeAll, describe, expect, test } from 'vitest'
import { builtBookSources, openBuiltBook } from '../testing'
import type { OpeningLine } from './openingLine'
import { openOpeningRepository, type OpeningRepository } from './repository'

const ids = (lines: readonly OpeningLine[]) => lines.map((line) => line.id)

describe('the repository on the real book', () => {
  let repository: OpeningRepository
  let lines: readonly OpeningLine[]
  beforeAll(async () => {
    repository = await openBuiltBook()
    lines = await repository.loadAllLines()
  })

  test('loads every line in ascending id, the same records on every call', async () => {
    expect(lines).toHaveLength(3709)
    expect(ids(lines)).toEqual(lines.map((_, index) => index + 1))
    expect(await repository.loadAllLines()).toBe(lines)
  })

  test('maps a row to a line and keeps no side to move', () => {
    expect(lines[1161]).toEqual({
      id: 1162,
      eco: 'B20',
      family: 'Sicilian Defense',
      name: 'Sicilian Defense',
      variation: null,
      aliases: [],
      san: ['e4', 'c5'],
      uci: ['e2e4', 'c7c5'],
      epdPerPly: [
        'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -',
        'rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -',
      ],
      parentId: null,
      source: 'lichess-chess-openings',
      plyCount: 2,
      isMainLine: true,
    })
  })

  test('loads the one 36-ply line with 36 moves and 36 position keys', () => {
    const longest = lines.find((line) => line.name === 'Ruy Lopez: Marshall Attack, Main Line, Spassky Variation')
    expect(longest).toMatchObject({ plyCount: 36, isMainLine: false })
    expect(longest?.san).toHaveLength(36)
    expect(longest?.uci).toHaveLength(36)
    expect(longest?.epdPerPly).toHaveLength(36)
  })

  describe('search', () => {
    test.each(['', '   ', ' \t '])('a query of blanks only (%j) finds nothing', async (query) => {
      expect(await repository.search(query)).toEqual([])
    })

    test('"c00" ranks the C00 lines first, shortest first, then in load order', async () => {
      const results = await repository.search('c00')
      const c00 = lines.filter((line) => line.eco === 'C00')
      const leading = results.slice(0, c00.length)
      expect(leading.every((line) => line.eco === 'C00')).toBe(true)
      expect(leading).toEqual([...c00].sort((a, b) => a.plyCount - b.plyCount || a.id - b.id).slice(0, 50))
    })

    test('"caro" lists the Caro-Kann lines first, the 2-ply family line before the 3-ply one', async () => {
      const results = await repository.search('caro')
      expect(results[0]).toMatchObject({ name: 'Caro-Kann Defense', plyCount: 2 })
      expect(results[1]).toMatchObject({ family: 'Caro-Kann Defense', plyCount: 3 })
      const caroKann = results.filter((line) => line.name.startsWith('Caro-Kann Defense'))
      expect(results.slice(0, caroKann.length)).toEqual(caroKann)
    })

    test('"e4" finds the lines whose ECO code begins E4', async () => {
      const results = await repository.search('e4')
      const e4x = lines.filter((line) => line.eco.startsWith('E4'))
      expect(e4x.length).toBeGreaterThan(0)
      // All rank alike, so the order is by plies, then load order.
      expect(results).toEqual([...e4x].sort((a, b) => a.plyCount - b.plyCount || a.id - b.id))
    })

    test('every word must occur, in any order', async () => {
      const najdorfFirst = await repository.search('najdorf sicilian')
      expect(najdorfFirst.length).toBeGreaterThan(0)
      expect(najdorfFirst.every((line) => /Sicilian/.test(line.name) && /Najdorf/.test(line.name))).toBe(true)
      expect(await repository.search('  sicilian   najdorf ')).toEqual(najdorfFirst)
    })

    test.each([
      ['grünfeld', true],
      ['GRÜNFELD', true],
      ['grunfeld', false],
    ])('lower-cases without folding accents: %s', async (query, finds) => {
      const results = await repository.search(query)
      expect(results.length > 0).toBe(finds)
      expect(results.every((line) => line.name.includes('Grünfeld'))).toBe(true)
    })

    test('a limit of 40 gives the first 40 of the full ranking', async () => {
      const ranking = await repository.search('sicilian', 1000)
      expect(ranking.length).toBeGreaterThan(50)
      expect(await repository.search('sicilian', 40)).toEqual(ranking.slice(0, 40))
      expect(await repository.search('sicilian')).toEqual(ranking.slice(0, 50))
    })
  })

  test('families: one representative per family, ordered by name', async () => {
    const families = await repository.getFamilies()
    expect(families).toHaveLength(148)
    const names = families.map((line) => line.family)
    expect(names).toEqual([...names].sort(new Intl.Collator('en').compare))
    expect(families.find((line) => line.family === 'Sicilian Defense')?.id).toBe(1162)
    // A family without a family-level line is represented by its shortest line, earliest first.
    const colle = lines.filter((line) => line.family === 'Colle System')
    const shortest = Math.min(...colle.map((line) => line.plyCount))
    expect(families.find((line) => line.family === 'Colle System')).toBe(
      colle.find((line) => line.plyCount === shortest),
    )
  })

  test.each([
    [5, [1162, 2562, 2917, 2271, 2378]],
    [3, [1162, 2562, 2917]],
    [0, []],
  ])('recommended with n = %i', async (n, expected) => {
    expect(ids(await repository.getRecommended(n))).toEqual(expected)
  })

  test('recommended fills up with family-named lines by name', async () => {
    const recommended = await repository.getRecommended(7)
    expect(ids(recommended.slice(0, 5))).toEqual([1162, 2562, 2917, 2271, 2378])
    const familyNamed = lines
      .filter((line) => line.name === line.family)
      .sort((a, b) => new Intl.Collator('en').compare(a.name, b.name))
    expect(recommended.slice(5)).toEqual(familyNamed.slice(0, 2))
  })

  describe('variations of an opening', () => {
    test('1162 has no children by parent: every variation line that starts 1.e4 c5', async () => {
      const variations = await repository.getVariationsForOpening(1162)
      expect(variations).toHaveLength(387)
      expect(variations.every((line) => line.uci[0] === 'e2e4' && line.uci[1] === 'c7c5')).toBe(true)
      const otherFamilies = variations.filter((line) => line.family !== 'Sicilian Defense')
      expect(otherFamilies).toHaveLength(10)
      expect(otherFamilies.some((line) => line.family === 'Pterodactyl Defense')).toBe(true)
      expectVariationOrder(variations)
    })

    test('2562 has its 51 first-level variations', async () => {
      const variations = await repository.getVariationsForOpening(2562)
      expect(variations).toHaveLength(51)
      expect(variations.every((line) => line.parentId === 2562)).toBe(true)
      expectVariationOrder(variations)
    })

    test.each([0, -1, 3710])('an unknown id (%i) has none', async (id) => {
      expect(await repository.getVariationsForOpening(id)).toEqual([])
    })
  })
})

/** Main lines first, then fewer plies, then by name; equal keys in load order. */
function expectVariationOrder(variations: readonly OpeningLine[]) {
  const collator = new Intl.Collator('en')
  const sorted = [...variations].sort(
    (a, b) =>
      Number(b.isMainLine) - Number(a.isMainLine) ||
      a.plyCount - b.plyCount ||
      collator.compare(a.name, b.name) ||
      a.id - b.id,
  )
  expect(ids(variations)).toEqual(ids(sorted))
}

describe('loading', () => {
  test('a book the page cannot fetch fails with the status and a hint how to build it', async () => {
    const sources = { ...builtBookSources, fetch: async () => new Response('missing', { status: 404 }) }
    const failure = openOpeningRepository(sources)
    await expect(failure).rejects.toThrow(/^Failed to load \/openings\.db \(HTTP 404\)\. .*make book/)
  })

  test('a file that is no database fails with the engine’s own error', async () => {
    const sources = { ...builtBookSources, fetch: async () => new Response('not a database at all') }
    await expect(openOpeningRepository(sources)).rejects.toThrow(/file is not a database/)
  })

  test('a position key that holds a line break fails the load instead of shifting the keys after it', async () => {
    const damaged = await fixtureBook("UPDATE opening_positions SET epd = 'key' || char(10) || '2' WHERE epd = 'key 2'")
    const sources = { ...builtBookSources, fetch: async () => new Response(damaged) }
    await expect(openOpeningRepository(sources)).rejects.toThrow(
      'The opening book is damaged: a position key holds a line break.',
    )
  })

  test('reads aliases and moves by their rules', async () => {
    const repository = await openOpeningRepository({
      ...builtBookSources,
      fetch: async () => new Response(await fixtureBook()),
    })
    const [first, second, third, fourth] = await repository.loadAllLines()
    expect(first).toMatchObject({
      aliases: ['Two Knights', 'Prussian Defence'],
      san: ['e4', 'e5', 'Nf3'],
      uci: ['e2e4', 'e7e5', 'g1f3'],
      variation: 'Two Knights',
      parentId: 2,
      isMainLine: true,
      epdPerPly: ['key 1', 'key 2', 'key 3'],
    })
    expect(second).toMatchObject({ aliases: [], san: [], uci: [], epdPerPly: [], isMainLine: false })
    expect(third).toMatchObject({ aliases: [], variation: null, parentId: null })
    expect(fourth).toMatchObject({ aliases: [] })
  })
})

/**
 * A small book with the shapes the rules are about: aliases mixed with non-text items, malformed
 * or not an array, moves with stray whitespace, a line without position rows, position rows out of
 * order and parted by another line's. `change` is a statement run on it before it is exported.
 */
async function fixtureBook(change = ''): Promise<Uint8Array<ArrayBuffer>> {
  const sqlite = await initSqlJs({ locateFile: () => builtBookSources.sqlWasm })
  const database = new sqlite.Database()
  database.run(`
    CREATE TABLE openings (id INTEGER PRIMARY KEY, eco TEXT, family TEXT, name TEXT, variation TEXT,
      aliases TEXT, san_moves TEXT, uci_moves TEXT, parent_id INTEGER, source TEXT, ply_count INTEGER,
      side_to_move TEXT, is_main_line INTEGER);
    CREATE TABLE opening_positions (opening_id INTEGER, ply INTEGER, san TEXT, uci TEXT, epd TEXT);
    INSERT INTO openings VALUES
      (1, 'C50', 'Italian Game', 'Italian Game: Two Knights', 'Two Knights',
       '["Two Knights", 7, null, "Prussian Defence", ["nested"]]', '  e4   e5 Nf3 ', 'e2e4 e7e5' || char(9) || 'g1f3',
       2, 'test', 3, 'b', 1),
      (2, 'C50', 'Italian Game', 'Italian Game', 'Sub, Sub', '{"not": "a list"}', '   ', '', NULL, 'test', 0, 'w', 0),
      (3, 'A00', 'Amar Opening', 'Amar Opening', NULL, 'not json', 'Nh3', 'g1h3', NULL, 'test', 1, 'b', 1),
      (4, 'A00', 'Amar Opening', 'Amar Opening', NULL, '"text"', 'Nh3', 'g1h3', NULL, 'test', 1, 'b', 1);
    INSERT INTO opening_positions VALUES
      (1, 3, 'Nf3', 'g1f3', 'key 3'), (3, 1, 'Nh3', 'g1h3', 'key'), (1, 1, 'e4', 'e2e4', 'key 1'),
      (1, 2, 'e5', 'e7e5', 'key 2');
  `)
  if (change) database.run(change)
  const bytes = new Uint8Array(database.export())
  database.close()
  return bytes
}
