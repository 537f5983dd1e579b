import { beforeAll, describe, expect, test } from 'vitest'
import type { OpeningLine, OpeningRepository } from '../book'
import { openBuiltBook } from '../testing'
import { candidateContinuations, groupCandidates, moveSequence, normalizeLabel } from './candidates'

// Lines of the shipped book used below.
const sicilian = 1162 // 1.e4 c5
const najdorf = 1522 // "Sicilian Defense: Najdorf Variation", 10 plies
const ruyLopez = 2562 // 1.e4 e5 2.Nf3 Nc6 3.Bb5

let repository: OpeningRepository
let lines: readonly OpeningLine[]
let byId: Map<number, OpeningLine>
beforeAll(async () => {
  repository = await openBuiltBook()
  lines = await repository.loadAllLines()
  byId = new Map(lines.map((line) => [line.id, line]))
})

const lineOf = (id: number) => byId.get(id)!
/** The first `plies` moves of a line, in UCI, and the position key they lead to. */
const playedAlong = (line: OpeningLine, plies: number) => ({
  played: line.uci.slice(0, plies),
  key: plies === 0 ? null : line.epdPerPly[plies - 1]!,
})

describe('candidateContinuations', () => {
  test('with no moves every line is a prefix match continuing with its first move', async () => {
    const variations = await repository.getVariationsForOpening(sicilian)
    const candidates = candidateContinuations(variations, [], null, null)
    expect(candidates).toHaveLength(variations.length)
    for (const candidate of candidates) {
      expect(candidate).toMatchObject({ matchedByPrefix: true, matchingPlyIndex: 0, nextMoveSan: candidate.line.san[0] })
      expect(candidate.nextMoveSequenceSan).toEqual([candidate.line.san[0]])
    }
  })

  test('studying the Ruy Lopez: sequences run to each variation’s first own move, 51 candidates in 38 groups', async () => {
    const variations = await repository.getVariationsForOpening(ruyLopez)
    const candidates = candidateContinuations(variations, [], null, lineOf(ruyLopez))
    expect(candidates).toHaveLength(51)
    for (const candidate of candidates) {
      expect(candidate.nextMoveSequenceSan).toEqual(candidate.line.san.slice(0, 6))
    }
    const berlin = candidates.find((candidate) => candidate.line.name === 'Ruy Lopez: Berlin Defense')!
    expect(berlin.nextMoveSequenceSan).toEqual(['e4', 'e5', 'Nf3', 'Nc6', 'Bb5', 'Nf6'])

    const groups = groupCandidates(candidates)
    expect(groups).toHaveLength(38)
    const berlinGroups = groups.filter((group) => group.item.line.name === 'Ruy Lopez: Berlin Defense')
    expect(berlinGroups).toHaveLength(1)
    expect(berlinGroups[0]!.lineCount).toBe(2)
    expect(berlinGroups[0]!.items.map((item) => item.line.name)).toEqual([
      'Ruy Lopez: Berlin Defense',
      'Ruy Lopez: Berlin Defense',
    ])
    expect(berlinGroups[0]!.item.nextMoveSan).toBe('e4')
  })

  test('after 5.Nc3 of the Najdorf the five Najdorf rows form one group, represented by 1522', async () => {
    const variations = await repository.getVariationsForOpening(sicilian)
    const { played, key } = playedAlong(lineOf(najdorf), 9)
    const candidates = candidateContinuations(variations, played, key, lineOf(sicilian))
    // The displayed opening is shorter than the played moves: every sequence is the next move alone.
    for (const candidate of candidates) expect(candidate.nextMoveSequenceSan).toEqual([candidate.nextMoveSan])

    const najdorfGroup = groupCandidates(candidates).find(
      (group) => normalizeLabel(group.item.line.variation!) === 'najdorf variation' && group.item.nextMoveSan === 'a6',
    )!
    expect(najdorfGroup.lineCount).toBe(5)
    expect(najdorfGroup.item.line.id).toBe(najdorf)
    expect(najdorfGroup.items.every((item) => item.line.name === 'Sicilian Defense: Najdorf Variation')).toBe(true)
    expect(najdorfGroup.item).toBe(candidates.find((candidate) => candidate.line.name.endsWith('Najdorf Variation')))
  })

  test('lines that reach the position by another move order follow all prefix matches, with their own next move', () => {
    const { played, key } = transposedPosition()
    const candidates = candidateContinuations(lines, played, key, null)
    const firstTransposed = candidates.findIndex((candidate) => !candidate.matchedByPrefix)
    expect(firstTransposed).toBeGreaterThan(0)
    expect(candidates.slice(firstTransposed).every((candidate) => !candidate.matchedByPrefix)).toBe(true)
    for (const candidate of candidates.slice(firstTransposed)) {
      expect(candidate.line.uci.slice(0, played.length)).not.toEqual(played)
      expect(candidate.line.epdPerPly[played.length - 1]).toBe(key)
      expect(candidate.nextMoveSan).toBe(candidate.line.san[played.length])
      expect(candidate.matchingPlyIndex).toBe(played.length)
    }
    // Without a position key only the prefix matches remain.
    expect(candidateContinuations(lines, played, null, null)).toHaveLength(firstTransposed)
  })

  test('a line exactly as long as the played moves is never a candidate', () => {
    const { played, key } = playedAlong(lineOf(najdorf), 10)
    const candidates = candidateContinuations(lines, played, key, null)
    expect(candidates.length).toBeGreaterThan(0)
    expect(candidates.some((candidate) => candidate.line.id === najdorf)).toBe(false)
    expect(candidates.every((candidate) => candidate.line.plyCount > 10)).toBe(true)
  })

  test('orders by prefix match, shorter sequence, main line, then name; equal candidates keep the given order', () => {
    const base = { eco: 'A00', family: 'F', aliases: [], epdPerPly: [], parentId: null, source: 's' }
    const fixture = (id: number, name: string, uci: string[], isMainLine: boolean): OpeningLine => ({
      ...base,
      id,
      name,
      variation: name,
      san: uci,
      uci,
      plyCount: uci.length,
      isMainLine,
    })
    const opening = fixture(1, 'Opening', ['a', 'b'], true)
    const given = [
      fixture(2, 'Zeta', ['a', 'c'], true), // leaves the opening at ply 2: two moves
      fixture(3, 'Beta', ['a', 'b', 'c'], false), // leaves it at ply 3: three moves
      fixture(4, 'Alpha', ['a', 'd'], false),
      fixture(5, 'Alpha', ['a', 'e'], false),
      fixture(6, 'Gamma', ['a', 'f'], true),
    ]
    const order = candidateContinuations(given, [], null, opening).map((candidate) => candidate.line.id)
    expect(order).toEqual([6, 2, 4, 5, 3])
  })
})

describe('moveSequence', () => {
  const named = (name: string) => lines.find((line) => line.name === name)!
  const withMoves = (...uci: string[]) => lines.find((line) => line.uci.join(' ') === uci.join(' '))!
  test.each([
    ['no displayed opening: the next move alone', () => lineOf(najdorf), 0, null, ['e4']],
    ['the line is the displayed opening: the next move alone', () => lineOf(ruyLopez), 2, ruyLopez, ['Nf3']],
    [
      'on the opening: the moves up to the first one off it',
      () => named('Ruy Lopez: Berlin Defense'),
      2,
      ruyLopez,
      ['Nf3', 'Nc6', 'Bb5', 'Nf6'],
    ],
    ['the line left the opening before ply n: the next move alone', () => lineOf(najdorf), 3, ruyLopez, ['d6']],
    [
      'the line ends inside the opening: the next move alone',
      () => withMoves('e2e4', 'e7e5', 'g1f3'),
      0,
      ruyLopez,
      ['e4'],
    ],
  ] as const)('%s', (_, line, n, openingId, expected) => {
    expect(moveSequence(line(), n, openingId === null ? null : lineOf(openingId))).toEqual(expected)
  })
})

describe('normalizeLabel', () => {
  test.each([
    ['  Najdorf Variation ', 'najdorf variation'],
    ['Grünfeld Defense', 'grünfeld defense'],
    ['', ''],
  ])('%j becomes %j', (text, label) => {
    expect(normalizeLabel(text)).toBe(label)
  })
})

/**
 * A book position after four plies that many lines reach with the played moves and others by
 * another move order (1.d4 Nf6 2.Nf3 d5, 1.Nf3 d5 2.d4 Nf6), some of those with names that sort
 * first: 1.d4 d5 2.Nf3 Nf6.
 */
function transposedPosition() {
  const played = ['d2d4', 'd7d5', 'g1f3', 'g8f6']
  const line = lines.find((candidate) => played.every((move, index) => candidate.uci[index] === move))!
  return { played, key: line.epdPerPly[3]! }
}
