import { beforeAll, describe, expect, test } from 'vitest'
import { startFen, type OpeningLine, type OpeningRepository } from '../book'
import { loadBuiltEngine, openBuiltBook, storeAfter } from '../testing'
import { arrowInputsOf, bookArrows, maxSecondaryArrows, type ArrowInputs } from './bookArrows'

const ruyLopez = 2562

let repository: OpeningRepository
let lines: readonly OpeningLine[]
beforeAll(async () => {
  await loadBuiltEngine()
  repository = await openBuiltBook()
  lines = await repository.loadAllLines()
})

const summary = (inputs: ArrowInputs) => bookArrows(inputs).map(({ uci, color, count }) => [uci, color, count])

describe('bookArrows on the shipped book', () => {
  test('at the start: green on the move with the most lines, then the six next first moves of the variations', async () => {
    const store = await storeAfter(repository)
    const arrows = bookArrows(arrowInputsOf(store.getState()))

    // Every variation line counts once, for its first move.
    const linesByFirstMove = new Map<string, number>()
    for (const line of lines) {
      if (line.variation !== null) linesByFirstMove.set(line.uci[0]!, (linesByFirstMove.get(line.uci[0]!) ?? 0) + 1)
    }
    const [green, ...orange] = arrows
    expect(green).toMatchObject({ uci: 'e2e4', from: 'e2', to: 'e4', color: 'green', isKnight: false })
    expect(green!.count).toBe(linesByFirstMove.get('e2e4'))
    expect(orange).toHaveLength(maxSecondaryArrows)
    for (const arrow of orange) {
      expect(arrow.color).toBe('orange')
      expect(arrow.count).toBe(linesByFirstMove.get(arrow.uci))
    }
    const otherCounts = [...linesByFirstMove].filter(([uci]) => uci !== 'e2e4').map(([, count]) => count)
    expect(orange.map((arrow) => arrow.count)).toEqual(otherCounts.sort((a, b) => b - a).slice(0, maxSecondaryArrows))
    expect(orange.map((arrow) => arrow.uci).slice(0, 3)).toEqual(['d2d4', 'c2c4', 'g1f3'])
    expect(orange.find((arrow) => arrow.uci === 'g1f3')?.isKnight).toBe(true)
  })

  test('studying the Ruy Lopez: one green arrow whose count sums all 38 groups', async () => {
    const store = await storeAfter(repository)
    store.getState().selectOpening(ruyLopez)
    await new Promise((resolve) => setTimeout(resolve, 0))
    expect(summary(arrowInputsOf(store.getState()))).toEqual([['e2e4', 'green', 51]])
  })

  test('after 1.e4 e5 2.Nf3 the knight moves are marked as knights', async () => {
    const store = await storeAfter(repository)
    for (const move of ['e2e4', 'e7e5', 'g1f3']) store.getState().playNextBookMove(move)
    const arrows = bookArrows(arrowInputsOf(store.getState()))
    expect(arrows[0]).toMatchObject({ uci: 'b8c6', color: 'green', isKnight: true })
    for (const arrow of arrows) expect(arrow.isKnight).toBe(arrow.from === 'b8' || arrow.from === 'g8')
  })

  test('a green move that no candidate continues gets count 1', () => {
    const morphy = lines.find((line) => line.name === 'Ruy Lopez: Morphy Defense')!
    const inputs = { ...noArrows, displayedVariation: morphy, candidates: [] }
    expect(summary(inputs)).toEqual([['e2e4', 'green', 1]])
  })
})

const noArrows: ArrowInputs = {
  fen: startFen,
  uciHistory: [],
  currentEpd: null,
  displayedVariation: null,
  displayedOpening: null,
  candidates: [],
  nextBookMoves: [],
}

/** A one-move variation line; its name decides its place among the candidates. */
function fixture(id: number, variation: string, uci: string): OpeningLine {
  return {
    id,
    eco: 'A00',
    family: 'Fixture',
    name: `Fixture: ${variation}`,
    variation,
    aliases: [],
    san: [uci],
    uci: [uci],
    epdPerPly: [],
    parentId: null,
    source: 'fixture',
    plyCount: 1,
    isMainLine: true,
  }
}

describe('bookArrows counting and capping', () => {
  // Counted in this order: a3 1, b3 2 (two names), c3 2, d3 1, e3 3 (one group of two and one of one), f3 1, g3 2, h3 1.
  const candidates = [
    fixture(1, 'A', 'a2a3'),
    fixture(2, 'B', 'b2b3'),
    fixture(3, 'B2', 'b2b3'),
    fixture(4, 'C', 'c2c3'),
    fixture(5, 'C2', 'c2c3'),
    fixture(6, 'D', 'd2d3'),
    fixture(7, 'E', 'e2e3'),
    fixture(8, 'E', 'e2e3'),
    fixture(9, 'E2', 'e2e3'),
    fixture(10, 'F', 'f2f3'),
    fixture(11, 'G', 'g2g3'),
    fixture(12, 'G2', 'g2g3'),
    fixture(13, 'H', 'h2h3'),
  ]

  test.each([
    ['nothing to show', noArrows, []],
    [
      'seven or more counted moves: the six highest, equal counts in the order first counted',
      { ...noArrows, candidates },
      [
        ['e2e3', 'orange', 3],
        ['b2b3', 'orange', 2],
        ['c2c3', 'orange', 2],
        ['g2g3', 'orange', 2],
        ['a2a3', 'orange', 1],
        ['d2d3', 'orange', 1],
      ],
    ],
    [
      'the green move keeps its own count and is not repeated in orange',
      { ...noArrows, candidates, displayedVariation: fixture(20, 'G', 'g2g3') },
      [
        ['g2g3', 'green', 2],
        ['e2e3', 'orange', 3],
        ['b2b3', 'orange', 2],
        ['c2c3', 'orange', 2],
        ['a2a3', 'orange', 1],
        ['d2d3', 'orange', 1],
        ['f2f3', 'orange', 1],
      ],
    ],
    [
      'without a displayed line the green move is the book move with the most lines',
      {
        ...noArrows,
        candidates: candidates.slice(0, 3),
        nextBookMoves: [{ san: 'h3', uci: 'h2h3', openingName: '', eco: '', openingId: -1, lineCount: 9 }],
      },
      [
        ['h2h3', 'green', 1],
        ['b2b3', 'orange', 2],
        ['a2a3', 'orange', 1],
      ],
    ],
  ] as const)('%s', (_, inputs, expected) => {
    expect(summary(inputs)).toEqual(expected)
  })
})
