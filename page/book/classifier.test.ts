import { beforeAll, describe, expect, it, test } from 'vitest'
import { loadBuiltEngine, openBuiltBook } from '../testing'
import { buildBookIndex, type BookIndex } from './bookIndex'
import { replayLine } from './chess'
import { classificationLayout, classifyPosition, emptyBookState, type BookState, type ClassificationInput } from './classifier'
import { nameRanks } from './collation'
import { callEngine, isFailure, type EngineLayout } from './engine'
import { layoutFlags, layoutRecords } from './layoutWords'
import type { OpeningLine } from './openingLine'

let book: BookIndex

/** The lines that come before the line ahead of them by plies, then by the page's name order. */
function outOfPlyAndNameOrder(lines: readonly OpeningLine[]): OpeningLine[] {
  const ranks = nameRanks(lines.map((line) => line.name))
  return lines.filter((line, k) => {
    const before = lines[k - 1]
    if (!before) return false
    return line.plyCount < before.plyCount || (line.plyCount === before.plyCount && ranks.get(line.name)! < ranks.get(before.name)!)
  })
}

beforeAll(async () => {
  await loadBuiltEngine()
  book = buildBookIndex(await (await openBuiltBook()).loadAllLines())
})

function input(san: string[], selectedOpeningId: number | null = null, selectedVariationId: number | null = null) {
  const replay = replayLine(san, san.length - 1)
  return {
    sanHistory: replay.sanHistory,
    uciHistory: replay.uciHistory,
    epdHistory: replay.epdHistory,
    selectedOpeningId,
    selectedVariationId,
  } satisfies ClassificationInput
}

const najdorf = ['e4', 'c5', 'Nf3', 'd6', 'd4', 'cxd4', 'Nxd4', 'Nf6', 'Nc3', 'a6']

describe('the book through the engine module', () => {
  it('keeps the page’s maps of the loaded lines', () => {
    expect(book.byId.size).toBe(3709)
    expect(book.byFamilyRoot.get('Sicilian Defense')?.id).toBe(1162)
    expect(book.byFamilyRoot.has('Colle System')).toBe(false)
  })

  it('classifies the start position with every first move and variation', () => {
    const state = classifyPosition(input([]), book)
    expect(state.currentClassification).toBeNull()
    expect(state.isActiveOpeningLocked).toBe(false)
    expect(state.availableVariations).toHaveLength(3487)
    expect(state.nextBookMoves).toHaveLength(20)
    expect(state.nextBookMoves[0]).toEqual({
      san: 'e4',
      uci: 'e2e4',
      openingName: "King's Pawn Game",
      eco: 'B00',
      openingId: 805,
      lineCount: 2005,
    })
    expect(state.nextBookMoves.slice(1, 6).map((move) => [move.san, move.lineCount])).toEqual([
      ['d4', 1230],
      ['c4', 181],
      ['Nf3', 105],
      ['Nc3', 29],
      ['f4', 27],
    ])
    expect(state.lastBookMove).toBeNull()
  })

  it('locks onto a specific opening and maps ids back to the page’s own records', () => {
    const state = classifyPosition(input(['e4', 'c5']), book)
    expect(state.currentClassification).toBe(book.byId.get(1162))
    expect(state.isActiveOpeningLocked).toBe(true)
    expect(state.activeOpening?.id).toBe(1162)
    expect(state.activeVariation).toBeNull()
    expect(state.nextBookMoves[0]).toMatchObject({ san: 'Nf3', lineCount: 296 })
  })

  it('recognises a transposition and reports leaving the book from the played order', () => {
    const transposed = classifyPosition(input(['Nf3', 'Nf6', 'd4', 'd5']), book)
    expect(transposed.currentClassification?.name).toBe('Indian Defense: Knights Variation')
    expect(transposed.isActiveOpeningLocked).toBe(false)
    expect(transposed.nextBookMoves.map((move) => move.san)).toEqual(['Bf4', 'c4'])
    expect(transposed.lastBookOpening?.id).toBe(560)

    const left = classifyPosition(input(['Nf3', 'Nf6', 'd4', 'd5', 'h4']), book)
    expect(left).toMatchObject({ isOffBook: true, offBookAtPly: 3, lastBookMove: { san: 'Nf6', ply: 2 } })
    expect(left.lastBookOpening?.id).toBe(192)
    expect(left.availableVariations).toEqual([])
  })

  it('completes a selected variation played to its end', () => {
    const state = classifyPosition(input(najdorf, 1162, 1522), book)
    expect(state).toMatchObject({
      isBookCompleted: true,
      completedOpeningName: 'Sicilian Defense',
      completedVariationName: 'Najdorf Variation',
      lastBookMove: { san: 'a6', ply: 10 },
    })
    expect(state.activeVariation?.id).toBe(1522)
    expect(state.nextBookMoves).toHaveLength(9)
  })

  it('ignores selected ids that name no line', () => {
    const state = classifyPosition(input(['e4'], 99999, -5), book)
    expect(state.currentClassification?.id).toBe(805)
    expect(state.isActiveOpeningLocked).toBe(false)
  })

  // The engine answers the last book ply and whether the line is completed; the page names them.
  const transposed = ['Nf3', 'Nf6', 'd4', 'd5']
  test.each<[string, () => ClassificationInput, Partial<BookState>]>([
    ['the last move in the book', () => input(['e4']), { lastBookMove: { san: 'e4', ply: 1 }, completedOpeningName: null }],
    ['the last book move before the moves left the book', () => input([...transposed, 'h4']), { lastBookMove: { san: 'Nf6', ply: 2 } }],
    ['a ply without SAN by its UCI', () => ({ ...input(['e4', 'c5']), sanHistory: ['e4'] }), { lastBookMove: { san: 'c7c5', ply: 2 } }],
    ['a first ply without SAN by its UCI', () => ({ ...input(['e4']), sanHistory: [] }), { lastBookMove: { san: 'e2e4', ply: 1 } }],
    [
      'the last book ply off the book without SAN by its UCI',
      () => ({ ...input(['e4', 'e5', 'h4']), sanHistory: [] }),
      { isOffBook: true, lastBookMove: { san: 'e7e5', ply: 2 } },
    ],
    [
      'a transposition by the last key of a shorter key history',
      () => ({ ...input(transposed), epdHistory: input(transposed).epdHistory.slice(-1) }),
      { isOffBook: false, lastBookMove: { san: 'd5', ply: 4 } },
    ],
    [
      'the moves off the book without position keys',
      () => ({ ...input(transposed), epdHistory: [] }),
      { isOffBook: true, offBookAtPly: 3, lastBookMove: { san: 'Nf6', ply: 2 } },
    ],
    [
      'a completed variation',
      () => input(najdorf, 1162, 1522),
      { completedOpeningName: 'Sicilian Defense', completedVariationName: 'Najdorf Variation' },
    ],
    [
      'a completed opening without a variation',
      () => input(['e4', 'c5'], 1162),
      { completedOpeningName: 'Sicilian Defense', completedVariationName: null },
    ],
    [
      'a line that the book goes no further along',
      () => input(['a3', 'a5', 'b4']),
      { completedOpeningName: "Anderssen's Opening", completedVariationName: 'Polish Gambit' },
    ],
    [
      'no completed line on the way',
      () => input(['e4', 'c5'], 1162, 1522),
      { isBookCompleted: false, completedOpeningName: null, completedVariationName: null },
    ],
  ])('names %s from the page’s own histories and lines', (_, played, expected) => {
    expect(classifyPosition(played(), book)).toMatchObject(expected)
  })

  it('refuses malformed input with an error value and keeps answering', () => {
    const kindOf = (answer: object) => (isFailure(answer) ? answer.error.kind : null)
    const malformed = { ...input(['e4']), sanHistory: 5 as unknown as string[] }
    expect(() => classifyPosition(malformed, book)).toThrow(/Cannot classify the position/)
    for (const request of ['', '{', '[1,2', '{"sanHistory":5}', '['.repeat(100000), 'null']) {
      expect(kindOf(callEngine('_vevuru_classify', book.engineBook, request))).toBe('TypeError')
    }
    expect(kindOf(callEngine('_vevuru_classify', book.engineBook + 1, '{}'))).toBe('StaleBook')
    expect(kindOf(callEngine('_vevuru_load_book', '[{"id":1}]'))).toBe('TypeError')
    expect(kindOf(callEngine('_vevuru_replay_line', '["e4", 7]', 1))).toBe('TypeError')
    // The loaded book is untouched by the refused load.
    expect(classifyPosition(input(['e4', 'c5']), book).currentClassification?.id).toBe(1162)
  })

  it('gives the empty book state with empty lists and no lines', () => {
    expect(emptyBookState).toMatchObject({ availableVariations: [], nextBookMoves: [], isOffBook: false })
    expect(Object.isFrozen(emptyBookState)).toBe(true)
  })
})

describe('every line of the real book through the crossing', () => {
  const played = (uci: readonly string[], san: readonly string[], epd: readonly string[]): ClassificationInput => ({
    uciHistory: uci,
    sanHistory: san,
    epdHistory: epd,
    selectedOpeningId: null,
    selectedVariationId: null,
  })

  it('keeps every line’s moves: each plays in the book to its end, its last move offered before it', () => {
    const astray = book.lines.filter((line) => {
      const n = line.uci.length
      const whole = classifyPosition(played(line.uci, line.san, []), book)
      const before = classifyPosition(played(line.uci.slice(0, -1), line.san.slice(0, -1), []), book)
      const offered = before.nextBookMoves.find((move) => move.uci === line.uci[n - 1])
      return whole.isOffBook || whole.lastBookMove?.ply !== n || offered?.san !== line.san[n - 1]
    })
    expect(astray).toEqual([])
  })

  it('keeps every line’s position keys at their plies: each key alone finds the book there', () => {
    // Each key crosses once for all the lines that reach it, so every line's keys are checked.
    const astray = book.lines.filter((line) =>
      line.epdPerPly.some((key, k) => {
        const unknownMoves = Array.from({ length: k + 1 }, () => 'a1a1')
        const state = classifyPosition(played(unknownMoves, [], [key]), book)
        return state.isOffBook || state.lastBookMove?.ply !== k + 1
      }),
    )
    expect(astray).toEqual([])
  })

  it('keeps every name rank: the variations at the start come by plies, then in the page’s name order', () => {
    const variations = classifyPosition(played([], [], []), book).availableVariations
    expect(variations).toHaveLength(book.lines.filter((line) => line.variation !== null).length)
    expect(outOfPlyAndNameOrder(variations)).toEqual([])
  })
})

describe('the variations further on', () => {
  it('are the lines with a variation that continue the moves beyond them, by plies then name, each once', () => {
    for (const san of [[], ['e4'], ['d4', 'Nf6'], najdorf]) {
      const played = input(san)
      const n = played.uciHistory.length
      const continues = (line: (typeof book.lines)[number]) =>
        line.variation !== null && line.plyCount > n && played.uciHistory.every((uci, k) => line.uci[k] === uci)
      const variations = classifyPosition(played, book).availableVariations
      expect(new Set(variations).size).toBe(variations.length)
      expect(new Set(variations)).toEqual(new Set(book.lines.filter(continues)))
      expect(outOfPlyAndNameOrder(variations)).toEqual([])
    }
  })

  it('at the start position are the book’s whole variation order, mapped once per load of the book', () => {
    const first = classifyPosition(input([]), book).availableVariations
    expect(classifyPosition(input([]), book).availableVariations).toBe(first)
    expect(Object.isFrozen(first)).toBe(true)
    const najdorfVariations = classifyPosition(input(najdorf), book).availableVariations
    // A second load of the same lines answers the same lists through an order of its own.
    book = buildBookIndex(book.lines)
    const again = classifyPosition(input([]), book).availableVariations
    expect(again).not.toBe(first)
    expect(again).toEqual(first)
    expect(classifyPosition(input(najdorf), book).availableVariations).toEqual(najdorfVariations)
  })
})

describe('the next book moves', () => {
  it('name each move by the SAN the last line gave for it, or by its UCI when none gave one', () => {
    const line = (id: number, san: string[], uci: string[]) => ({
      ...book.lines[0]!, id, name: `Line ${id}`, family: `Line ${id}`, variation: null, san, uci, epdPerPly: [], plyCount: uci.length,
    })
    const small = buildBookIndex([
      line(1, ['e4', 'e5'], ['e2e4', 'e7e5']),
      line(2, ['P-K4'], ['e2e4', 'c7c5']),
      line(3, [], ['d2d4', 'd7d5']),
    ])
    try {
      const start = classifyPosition(input([]), small).nextBookMoves
      expect(start.map(({ san, uci, openingId, lineCount }) => [san, uci, openingId, lineCount])).toEqual([
        ['P-K4', 'e2e4', 1, 2],
        ['d2d4', 'd2d4', 3, 1],
      ])
      const afterE4 = classifyPosition({ ...input([]), uciHistory: ['e2e4'], sanHistory: ['e4'] }, small).nextBookMoves
      expect(afterE4.map(({ san, uci }) => [san, uci])).toEqual([
        ['e5', 'e7e5'],
        ['c7c5', 'c7c5'],
      ])
    } finally {
      book = buildBookIndex(book.lines)
    }
  })
})

describe('the classification layout', () => {
  const afterE4 = classificationLayout({
    sanHistory: ['e4'],
    uciHistory: ['e2e4'],
    epdHistory: ['rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -'],
    selectedOpeningId: null,
    selectedVariationId: 1162,
  })
  const withWord = (index: number, value: number): EngineLayout => {
    const words = Array.from(afterE4.words)
    words[index] = value
    return { ...afterE4, words }
  }
  const withoutKey = { ...afterE4, texts: afterE4.texts.slice(0, -1) }
  const { at } = layoutRecords.ClassificationRequest
  // The bit above every flag of the set.
  const unknownFlag = 1 << Object.keys(layoutFlags.ClassificationFlag).length
  test.each<[string, EngineLayout]>([
    ['a word missing', { ...afterE4, words: Array.from(afterE4.words).slice(0, -1) }],
    ['a word more', { ...afterE4, words: [...Array.from(afterE4.words), 0] }],
    ['a flag the layout does not know', withWord(at.flags, afterE4.words[at.flags]! | unknownFlag)],
    ['a move count beyond the block', withWord(at.uciCount, 1 << 30)],
    ['a negative move count', withWord(at.uciCount, -1)],
    ['a position key flagged that is not sent', withoutKey],
    ['a text more than counted', { ...afterE4, texts: [...afterE4.texts, 'e2e4'] }],
  ])('refuses %s', (_, request) => {
    const answer = callEngine('_vevuru_classify', book.engineBook, request)
    expect(isFailure(answer) && answer.error.kind).toBe('TypeError')
  })

  test.each<[string, Partial<Record<keyof ClassificationInput, unknown>>]>([
    ['a history of other things than texts', { uciHistory: ['e2e4', 4] }],
    ['no history at all', { epdHistory: undefined }],
    ['an id with a fraction', { selectedOpeningId: 1162.5 }],
    ['an id beyond 32 bits', { selectedVariationId: 2 ** 32 + 1522 }],
  ])('refuses an input with %s before it crosses', (_, change) => {
    const malformed = { ...input(['e4']), ...change } as ClassificationInput
    expect(() => classifyPosition(malformed, book)).toThrow(/Cannot classify the position/)
  })
})
