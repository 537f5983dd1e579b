import createEngineModule, { type EngineExports } from '@engine/vevuru_engine.js'
import { beforeAll, describe, expect, it } from 'vitest'
import { builtEngineBinary, loadBuiltEngine } from '../testing'
import { isPromotionLetter, isSquare, playedMovesOf, playMoveBySquares, playSanMove, replayLine, ReplayError, startFen, toEpd } from './chess'
import { isFailure } from './engine'
import type { EngineAnswer } from './engineAnswers'

beforeAll(loadBuiltEngine)

const afterE4 = 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1'
const promotionFen = '8/4P1k1/8/8/8/8/8/4K3 w - - 0 1'

describe('stateless chess calls', () => {
  it('plays a move by squares and by SAN, FEN in and FEN out', () => {
    expect(playMoveBySquares(startFen, 'e2', 'e4')).toEqual({
      ok: true,
      value: { san: 'e4', uci: 'e2e4', fen: afterE4 },
    })
    expect(playSanMove(afterE4, 'c5')).toMatchObject({ ok: true, value: { uci: 'c7c5' } })
    expect(playMoveBySquares(promotionFen, 'e7', 'e8', 'n')).toMatchObject({
      ok: true,
      value: { san: 'e8=N+', uci: 'e7e8n' },
    })
    // Only a promoting move reads the letter.
    expect(playMoveBySquares(startFen, 'g1', 'f3', 'q')).toMatchObject({ ok: true, value: { uci: 'g1f3' } })
  })

  it('accepts castling with zeros and moves by squares only in lenient mode', () => {
    const castlingFen = 'r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1'
    expect(playSanMove(castlingFen, '0-0', 'lenient')).toMatchObject({ ok: true, value: { san: 'O-O', uci: 'e1g1' } })
    expect(playSanMove(castlingFen, '0-0', 'strict').ok).toBe(false)
    expect(playSanMove(startFen, 'g1f3', 'lenient')).toMatchObject({ ok: true, value: { san: 'Nf3' } })
  })

  it('answers bad input with error values', () => {
    const refusals = [
      playMoveBySquares('not a fen', 'e2', 'e4'),
      playMoveBySquares(startFen, 'e2', 'e5'),
      playMoveBySquares(promotionFen, 'e7', 'e8'),
      playSanMove(startFen, 'Ke2'),
      playSanMove(startFen, 'e4\u0000'),
      playSanMove(startFen, ''),
      playSanMove('rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0', 'e4'),
    ]
    for (const refusal of refusals) {
      expect(refusal.ok).toBe(false)
      if (!refusal.ok) expect(refusal.error).not.toBe('')
    }
    // The module still answers after every refusal.
    expect(playSanMove(startFen, 'e4').ok).toBe(true)
  })

  it('names squares and promotion letters', () => {
    expect(['a1', 'h8', 'e4'].every(isSquare)).toBe(true)
    expect(['e9', 'i1', 'e', 'e44', 'E4', ''].some(isSquare)).toBe(false)
    expect(['q', 'r', 'b', 'n'].every(isPromotionLetter)).toBe(true)
    expect(['k', 'p', 'Q', 'x', '', 'qq'].some(isPromotionLetter)).toBe(false)
  })

  it('keys positions by the first four FEN fields', () => {
    expect(toEpd(afterE4)).toBe('rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -')
    expect(toEpd('8/8/8/8/8/8/8/8 w')).toBe('8/8/8/8/8/8/8/8 w')
  })
})

describe('replayLine', () => {
  it('replays up to the ply index with the rules’ own SAN', () => {
    expect(replayLine([], -1)).toEqual({ fen: startFen, sanHistory: [], uciHistory: [], epdHistory: [], fenHistory: [] })
    const replay = replayLine(['e4', 'e5', 'Qh5', 'Nc6', 'Bc4', 'Nf6', 'Qxf7'], 6)
    expect(replay.sanHistory.at(-1)).toBe('Qxf7#')
    expect(replay.uciHistory).toHaveLength(7)
    expect(replay.epdHistory[0]).toBe('rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -')
    expect(replayLine(['e4', 'e5', 'Ke3'], 1).sanHistory).toEqual(['e4', 'e5'])
  })

  it('carries the position after every ply, the same as playing the moves one by one', () => {
    const replay = replayLine(['e4', 'c5', 'Nf3', 'd6', 'd4', 'cxd4'], 5)
    let fen = startFen
    const oneByOne = replay.sanHistory.map((san) => {
      const played = playSanMove(fen, san)
      if (!played.ok) throw new Error(played.error)
      fen = played.value.fen
      return played.value
    })
    expect(playedMovesOf(replay)).toEqual(oneByOne)
    expect(replay.fenHistory.map(toEpd)).toEqual(replay.epdHistory)
    expect(replay.fenHistory.at(-1)).toBe(replay.fen)
  })

  it('raises ReplayError with the ply and the move as it stood', () => {
    for (const [moves, ply] of [
      [['e4', 'e4'], 2],
      [['e4', 'e5', 'Ké “x”'], 3],
    ] as const) {
      let error: unknown
      try {
        replayLine(moves, moves.length - 1)
      } catch (caught) {
        error = caught
      }
      expect(error).toBeInstanceOf(ReplayError)
      const replayError = error as ReplayError
      expect(replayError.name).toBe('ReplayError')
      expect(replayError.ply).toBe(ply)
      expect(replayError.san).toBe(moves[ply - 1])
      expect(replayError.message).toMatch(new RegExp(`^Illegal move "${moves[ply - 1]}" at ply ${ply}: .+`))
    }
  })

  describe('with texts that UTF-8 cannot carry, and others that JSON escapes', () => {
    // Lone surrogates either way round and beside a pair, a NUL inside a text, and what JSON escapes.
    const texts = ['\uD800', '\uDFFF', '\uDC00\uD800', 'Nf3\uD83D', '\uD83D\uDE00\uDE00', 'e\u00004', '"\\/\n\u0001é']

    it('never looks at them after the ply index', () => {
      expect(replayLine(['e4', 'e5', '\uD800'], 1).sanHistory).toEqual(['e4', 'e5'])
    })

    it.each(texts)('names %j as it stood in a ReplayError', (text) => {
      let error: unknown
      try {
        replayLine(['e4', text], 1)
      } catch (caught) {
        error = caught
      }
      expect(error).toBeInstanceOf(ReplayError)
      expect(error).toMatchObject({ ply: 2, san: text })
      expect((error as ReplayError).message.startsWith(`Illegal move "${text}" at ply 2: `)).toBe(true)
    })

    it.each(texts)('quotes %j as it stood in a refused move', (text) => {
      const refused = playSanMove(startFen, text)
      expect(refused.ok).toBe(false)
      if (!refused.ok) expect(refused.error.startsWith(`Illegal move "${text}": `)).toBe(true)
    })
  })

  describe('with a character beyond the basic plane, its halves written any way JSON allows', () => {
    // 28 bytes and the die fill a quote's 32 exactly, so a move read as two lone halves (six bytes)
    // would be quoted cut between them.
    const pad = 'x'.repeat(28)
    // Each half as its \u escape or raw, its unit's own three bytes. The page's encoder writes a
    // pair as one character, so these requests go into a module of their own as bytes.
    const requests = [
      ['both escaped', `["e4","${pad}\\ud83c\\udfb2"]`],
      ['the high half escaped and the low raw', `["e4","${pad}\\ud83c\udfb2"]`],
      ['the high half raw and the low escaped', `["e4","${pad}\ud83c\\udfb2"]`],
      ['both raw', `["e4","${pad}\ud83c\udfb2"]`],
    ]
    let module: EngineExports

    beforeAll(async () => {
      module = await createEngineModule({ wasmBinary: await builtEngineBinary() })
    })

    it.each(requests)('reads %s as JSON.parse does', (_, request) => {
      const [, move] = JSON.parse(request) as string[]
      expect(move).toBe(`${pad}🎲`)
      const answer = replayOfBytes(module, unitByUnit(request), 1)
      expect(answer).toMatchObject({ error: { kind: 'ReplayError', ply: 2, san: move } })
      if (isFailure(answer)) expect(answer.error.message.startsWith(`Illegal move "${move}" at ply 2: `)).toBe(true)
    })
  })

  it('raises a RangeError outside -1 .. length − 1', () => {
    expect(() => replayLine(['e4', 'e5'], 2)).toThrow(new RangeError('plyIndex 2 out of range for a 2-ply line'))
    expect(() => replayLine(['e4'], -2)).toThrow(new RangeError('plyIndex -2 out of range for a 1-ply line'))
    expect(() => replayLine([], 0)).toThrow(RangeError)
    expect(() => replayLine(['e4'], 0.5)).toThrow(RangeError)
    expect(() => replayLine(['e4'], 2 ** 40)).toThrow(RangeError)
  })
})

/** Each UTF-16 unit as its own bytes: ASCII as itself, a surrogate as its three bytes. */
function unitByUnit(text: string): Uint8Array {
  const bytes: number[] = []
  for (let k = 0; k < text.length; k += 1) {
    const unit = text.charCodeAt(k)
    if (unit < 0x80) bytes.push(unit)
    else bytes.push(0xe0 | (unit >> 12), 0x80 | ((unit >> 6) & 0x3f), 0x80 | (unit & 0x3f))
  }
  return Uint8Array.from(bytes)
}

/** The module's answer to a replay of the request's bytes. */
function replayOfBytes(module: EngineExports, request: Uint8Array, plyIndex: number): EngineAnswer<'_vevuru_replay_line'> {
  const pointer = module._malloc(request.length)
  module.HEAPU8.set(request, pointer)
  const answer = module._vevuru_replay_line(pointer, request.length, plyIndex)
  module._free(pointer)
  const heap = module.HEAPU8
  return JSON.parse(new TextDecoder().decode(heap.subarray(answer, heap.indexOf(0, answer))))
}
