import { beforeAll, describe, expect, it, test } from 'vitest'
import { loadBuiltEngine } from '../testing'
import { bookLayout, buildBookIndex } from './bookIndex'
import { classifyPosition } from './classifier'
import { callEngine, isFailure, type EngineArgument, type EngineLayout } from './engine'
import { layoutFlags, layoutRecords } from './layoutWords'
import type { OpeningLine } from './openingLine'

beforeAll(loadBuiltEngine)

function line(id: number, family: string, variation: string | null, uci: string[]): OpeningLine {
  return {
    id,
    eco: 'A00',
    family,
    name: variation ? `${family}: ${variation}` : family,
    variation,
    aliases: [],
    san: uci,
    uci,
    epdPerPly: uci.map((move) => `key after ${move}`),
    parentId: null,
    source: 'test',
    plyCount: uci.length,
    isMainLine: true,
  }
}

const noMoves = { sanHistory: [], uciHistory: [], epdHistory: [], selectedOpeningId: null, selectedVariationId: null }

describe('buildBookIndex', () => {
  it('maps family roots from the engine onto the page’s own records', () => {
    const lines = [
      line(1, 'Alpha', null, ['e2e4', 'e7e5']),
      line(2, 'Alpha', null, ['e2e4']),
      line(3, 'Alpha', 'Main', ['e2e4', 'e7e5', 'g1f3']),
      line(4, 'Beta', 'Only', ['d2d4']),
    ]
    const book = buildBookIndex(lines)
    expect(book.byFamilyRoot.get('Alpha')).toBe(lines[1])
    expect(book.byFamilyRoot.has('Beta')).toBe(false)
    expect(book.byId.get(3)).toBe(lines[2])
    const state = classifyPosition(noMoves, book)
    expect(state.nextBookMoves.map((move) => [move.uci, move.lineCount, move.openingId])).toEqual([
      ['e2e4', 3, 2],
      ['d2d4', 1, 4],
    ])
    expect(state.availableVariations).toEqual([lines[3], lines[2]])
  })

  it('loads an empty book, and a book that a later load replaced is refused', () => {
    const first = buildBookIndex([line(1, 'Alpha', null, ['e2e4'])])
    const empty = buildBookIndex([])
    expect(classifyPosition(noMoves, empty)).toMatchObject({ nextBookMoves: [], availableVariations: [], isOffBook: false })
    expect(() => classifyPosition(noMoves, first)).toThrow(/not the one loaded/)
  })
})

describe('the book layout', () => {
  const lines = [
    line(1, 'Alpha', null, ['e2e4', 'e7e5']),
    line(2, 'Alpha', 'Main', ['e2e4', 'e7e5', 'g1f3']),
    line(3, 'Beta', null, ['d2d4']),
  ]
  const ranks = new Map(lines.map((each) => [each.name, each.id]))
  const valid = bookLayout(lines, ranks)
  const n = lines.length
  const withWord = (index: number, value: number) => {
    const words = Int32Array.from(valid.words)
    words[index] = value
    return { ...valid, words }
  }
  const { BookHeader: header, BookColumn: column, RequestHeader: requestHeader } = layoutRecords
  const { LineFlag: lineFlag } = layoutFlags
  // The bit above every flag of the set.
  const unknownFlag = 1 << Object.keys(lineFlag).length
  const columnWord = (place: number, lineIndex: number) => header.size + place * n + lineIndex
  const lastKeyPlace = valid.words.length - 1

  /** The layout's block as the page writes it, as a text of its bytes (all below 0x80 here). */
  const blockOf = ({ words, texts }: EngineLayout) => {
    const head = new Array<number>(requestHeader.size).fill(0)
    head[requestHeader.at.wordCount] = words.length
    const bytes = new Uint8Array(Int32Array.from([...head, ...Array.from(words)]).buffer)
    return String.fromCharCode(...bytes) + texts.flat().map((text) => `${text}\0`).join('')
  }

  const loadsOf = (request: EngineArgument) => {
    const answer = callEngine('_vevuru_load_book', request)
    return isFailure(answer) ? answer.error.kind : 'loaded'
  }

  it('loads the block the page writes, byte for byte', () => {
    expect(loadsOf(blockOf(valid))).toBe('loaded')
  })

  const block = blockOf(valid)
  const textStart = 4 * (requestHeader.size + valid.words.length)
  test.each<[string, EngineArgument]>([
    ['no bytes', ''],
    ['a count of words cut short', block.slice(0, 3)],
    ['more words counted than the block holds', block.slice(0, textStart - 1)],
    ['the texts cut off', block.slice(0, textStart + 5)],
    ['the last text without its NUL', block.slice(0, -1)],
    ['a text more than the lines hold', `${block}e2e4\0`],
    ['more lines than the columns hold', withWord(header.at.lineCount, n + 1)],
    ['a line count beyond any block', withWord(header.at.lineCount, 0x7fffffff)],
    ['a negative line count', withWord(header.at.lineCount, -1)],
    ['a column missing', { ...valid, words: Array.from(valid.words).slice(0, -n) }],
    ['a move count beyond the block', withWord(columnWord(column.at.uciCount, 0), 1 << 30)],
    ['a negative move count', withWord(columnWord(column.at.sanCount, 1), -1)],
    ['more keys counted than sent', withWord(columnWord(column.at.keyCount, 2), 2)],
    ['a negative key count of a line', withWord(columnWord(column.at.keyCount, 2), -1)],
    ['more distinct keys counted than sent', withWord(header.at.keyCount, 6)],
    ['a negative number of distinct keys', withWord(header.at.keyCount, -1)],
    ['a key place beyond the distinct keys', withWord(lastKeyPlace, 5)],
    ['a negative key place', withWord(lastKeyPlace, -1)],
    ['a flag the layout does not know', withWord(columnWord(column.at.flags, 0), unknownFlag)],
    ['a variation flagged that is not sent', withWord(columnWord(column.at.flags, 2), lineFlag.hasVariation)],
    ['fewer texts than the counts', { ...valid, texts: valid.texts.slice(0, -1) }],
  ])('refuses %s and keeps the loaded book', (_, request) => {
    const book = buildBookIndex(lines)
    expect(loadsOf(request)).toBe('TypeError')
    expect(classifyPosition(noMoves, book).nextBookMoves.map((move) => move.uci)).toEqual(['e2e4', 'd2d4'])
  })

  it('carries texts beyond ASCII and names of any length', () => {
    const names = [line(1, 'Kieninger Trap', 'Godeć Variation', ['d2d4']), line(2, 'Ω'.repeat(5000), null, ['c2c4'])]
    const book = buildBookIndex(names)
    const state = classifyPosition({ ...noMoves, uciHistory: ['d2d4'], sanHistory: ['d2d4'] }, book)
    expect(state.currentClassification).toBe(names[0])
    expect(state).toMatchObject({ isBookCompleted: true, completedVariationName: 'Godeć Variation' })
    expect(book.byFamilyRoot.get('Ω'.repeat(5000))).toBe(names[1])
  })

  it.each([
    ['beyond ASCII', ['é'.repeat(40), `${'ö'.repeat(30)} b KQkq -`]],
    // Long texts are encoded in slices. The long key's pairs stand at odd places of the book's
    // keys but at even ones of a classification's, so a slice that parted a pair would part it in
    // one of the two only.
    ['beyond the basic plane, longer than a slice', ['xy', '𝄞'.repeat(20000)]],
  ])('carries long position keys %s, each found at its ply', (_, keys) => {
    // The keys cross as one text, through the encoder; these need more room than ASCII would.
    const keyed = { ...line(1, 'Alpha', null, ['e2e4', 'e7e5']), epdPerPly: keys }
    const book = buildBookIndex([keyed, line(2, 'Beta', null, ['d2d4'])])
    keys.forEach((key, k) => {
      const unknownMoves = Array.from({ length: k + 1 }, () => 'a1a1')
      const state = classifyPosition({ ...noMoves, uciHistory: unknownMoves, epdHistory: [key] }, book)
      expect(state.isOffBook).toBe(false)
      expect(state.lastBookMove?.ply).toBe(k + 1)
    })
  })
})
