import { beforeAll, beforeEach, describe, expect, test } from 'vitest'
import { startFen, type OpeningLine } from '../book'
import { loadBuiltEngine } from '../testing'
import { finalFenCache, finalFenOf, previewPlacement, previewWidthPx } from './finalPosition'

beforeAll(loadBuiltEngine)
beforeEach(() => finalFenCache.clear())

const lineOf = (id: number, san: string[]): OpeningLine => ({
  id,
  eco: 'C60',
  family: 'Ruy Lopez',
  name: 'Ruy Lopez',
  variation: null,
  aliases: [],
  san,
  uci: [],
  epdPerPly: [],
  parentId: null,
  source: 'test',
  plyCount: san.length,
  isMainLine: true,
})

const ruyLopez = lineOf(2562, ['e4', 'e5', 'Nf3', 'Nc6', 'Bb5'])
const afterRuyLopez = 'r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3'

describe('finalFenOf', () => {
  test('replays a line to its last move once, then answers from the cache', () => {
    expect(finalFenOf(ruyLopez)).toBe(afterRuyLopez)
    expect(finalFenCache.get(ruyLopez.id)).toBe(afterRuyLopez)
    // The same id again is not replayed: moves that would lead elsewhere are never looked at.
    expect(finalFenOf(lineOf(ruyLopez.id, ['d4']))).toBe(afterRuyLopez)
  })

  test('a line without moves ends in the start position', () => {
    expect(finalFenOf(lineOf(1, []))).toBe(startFen)
  })

  test('a line that cannot be replayed gives nothing and is tried again next time', () => {
    const broken = lineOf(7, ['e4', 'Ke2', 'Qh4'])
    expect(finalFenOf(broken)).toBeNull()
    expect(finalFenCache.has(broken.id)).toBe(false)
    expect(finalFenOf(lineOf(broken.id, ['e4']))).toBe('rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1')
  })
})

describe('previewPlacement', () => {
  test.each([
    { case: 'room all round', anchor: { x: 900, y: 400 }, height: 900, left: 900 - previewWidthPx - 10, top: 260 },
    { case: 'an eye less than 226 px from the left edge', anchor: { x: 225, y: 400 }, height: 900, left: 8, top: 260 },
    { case: 'an eye near the top', anchor: { x: 900, y: 60 }, height: 900, left: 682, top: 8 },
    { case: 'an eye near the bottom', anchor: { x: 900, y: 880 }, height: 900, left: 682, top: 600 },
    { case: 'a window lower than 308 px', anchor: { x: 900, y: 200 }, height: 250, left: 682, top: 8 },
  ])('$case', ({ anchor, height, left, top }) => {
    expect(previewPlacement(anchor, height)).toEqual({ left, top })
  })
})
