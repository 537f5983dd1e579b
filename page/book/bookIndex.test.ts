import { beforeAll, describe, expect, it } from 'vitest'
import { loadBuiltEngine } from '../testing'
import { buildBookIndex } from './bookIndex'
import { classifyPosition } from './classifier'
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
