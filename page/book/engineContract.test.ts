// Every call the engine module exports, answered for real and checked against the types the page
// reads the answers with.
import createEngineModule from '@engine/vevuru_engine.js'
import { beforeAll, describe, expect, test } from 'vitest'
import { builtEngineBinary, loadBuiltEngine } from '../testing'
import type { Shape } from './answerShapes'
import { bookLayout } from './bookIndex'
import { classificationLayout } from './classifier'
import { callEngine, isFailure, type EngineArgument, type EngineFunction } from './engine'
import { engineAnswers, failureAnswer, failureKinds } from './engineAnswers'
import { layoutFlags, layoutRecords } from './layoutWords'

const afterE4 = 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1'
const startFen = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1'
const promotionFen = '8/4P1k1/8/8/8/8/8/4K3 w - - 0 1'

// Two lines of a small book: a family root and a variation after it.
const line = (id: number, name: string, variation: string | null, san: string[], uci: string[]) => ({
  id, family: 'Sicilian Defense', name, variation, san, uci, epdPerPly: [], plyCount: san.length, isMainLine: true,
})
const smallLines = [
  line(1, 'Sicilian Defense', null, ['e4', 'c5'], ['e2e4', 'c7c5']),
  line(2, 'Sicilian Defense: Bowdler Attack', 'Bowdler Attack', ['e4', 'c5', 'Bc4'], ['e2e4', 'c7c5', 'f1c4']),
]
const smallBook = bookLayout(smallLines, new Map(smallLines.map((line) => [line.name, line.id])))
const classification = (san: string[], uci: string[], epd: string[] = san.map(() => '')) =>
  classificationLayout({ sanHistory: san, uciHistory: uci, epdHistory: epd, selectedOpeningId: null, selectedVariationId: 2 })

beforeAll(loadBuiltEngine)

/** Loads the small book and answers its number. */
function loadSmallBook(): number {
  const loaded = callEngine('_vevuru_load_book', smallBook)
  if ('error' in loaded) throw new Error(loaded.error.message)
  return loaded.words[layoutRecords.LoadedBook.at.bookNumber]!
}

type Case = [string, EngineFunction, () => readonly EngineArgument[], 'result' | (typeof failureKinds)[number]]

const cases: Case[] = [
  ['a move by squares', '_vevuru_play_squares', () => [startFen, 'e2', 'e4', ''], 'result'],
  ['a promotion by squares', '_vevuru_play_squares', () => [promotionFen, 'e7', 'e8', 'n'], 'result'],
  ['a letter on a move that promotes nothing', '_vevuru_play_squares', () => [startFen, 'g1', 'f3', 'x'], 'result'],
  ['a malformed FEN', '_vevuru_play_squares', () => ['not a fen', 'e2', 'e4', ''], 'InvalidFen'],
  ['a square off the board', '_vevuru_play_squares', () => [startFen, 'e9', 'e4', ''], 'InvalidSquare'],
  ['an illegal move by squares', '_vevuru_play_squares', () => [startFen, 'e2', 'e5', ''], 'IllegalMove'],
  ['a promotion without a letter', '_vevuru_play_squares', () => [promotionFen, 'e7', 'e8', ''], 'IllegalMove'],
  ['a promotion to a king', '_vevuru_play_squares', () => [promotionFen, 'e7', 'e8', 'k'], 'IllegalMove'],
  ['a strict SAN move', '_vevuru_play_san', () => [afterE4, 'c5', 0], 'result'],
  ['a lenient SAN move', '_vevuru_play_san', () => [startFen, 'g1f3', 1], 'result'],
  ['an illegal SAN move', '_vevuru_play_san', () => [startFen, 'Ke2', 0], 'IllegalMove'],
  ['a SAN move on a malformed FEN', '_vevuru_play_san', () => ['8/8/8 w - - 0 1', 'e4', 0], 'InvalidFen'],
  ['a replay', '_vevuru_replay_line', () => ['["e4","c5","Nf3"]', 2], 'result'],
  ['an empty replay', '_vevuru_replay_line', () => ['[]', -1], 'result'],
  ['a replay with an illegal move', '_vevuru_replay_line', () => ['["e4","e4"]', 1], 'ReplayError'],
  ['a replay past its end', '_vevuru_replay_line', () => ['["e4"]', 1], 'RangeError'],
  ['a replay of other things than texts', '_vevuru_replay_line', () => ['["e4", 7]', 1], 'TypeError'],
  ['a book', '_vevuru_load_book', () => [smallBook], 'result'],
  ['a book of malformed lines', '_vevuru_load_book', () => ['[{"id":1}]'], 'TypeError'],
  ['a classification in the book', '_vevuru_classify', () => [loadSmallBook(), classification(['e4', 'c5'], ['e2e4', 'c7c5'])], 'result'],
  ['a classification off the book', '_vevuru_classify', () => [loadSmallBook(), classification(['h4', 'h5'], ['h2h4', 'h7h5'])], 'result'],
  ['a classification of uneven histories', '_vevuru_classify', () => [loadSmallBook(), classification(['e4'], [])], 'result'],
  ['a classification for a replaced book', '_vevuru_classify', () => [loadSmallBook() - 1, classification([], [])], 'StaleBook'],
]

describe('the engine module', () => {
  test('exports exactly the calls whose answers the page describes', async () => {
    const module = await createEngineModule({ wasmBinary: await builtEngineBinary() })
    const exported = Object.keys(module).filter((name) => name.startsWith('_vevuru_'))
    expect(exported.sort()).toEqual(Object.keys(engineAnswers).sort())
    expect(new Set(cases.map(([, call]) => call))).toEqual(new Set(exported))
  })

  test('names every kind of refusal in at least one case', () => {
    expect(new Set(cases.map(([, , , expected]) => expected))).toEqual(new Set(['result', ...failureKinds]))
  })

  test.each(cases)('%s', (_, call, args, expected) => {
    const answer: unknown = callEngine(call, ...args())
    const shape: Shape<unknown> = expected === 'result' ? engineAnswers[call] : failureAnswer
    expect(shape.problems(answer, 'answer')).toEqual([])
    if (expected !== 'result') expect((answer as { error: { kind: string } }).error.kind).toBe(expected)
  })
})

describe('the request block that every call writes into', () => {
  test('carries arguments longer and wider than any before it whole, then smaller ones', () => {
    const wide = 'é'.repeat(50_000)
    expect(callEngine('_vevuru_replay_line', JSON.stringify(['e4', wide]), 1)).toMatchObject({
      error: { kind: 'ReplayError', ply: 2, san: wide },
    })
    expect(callEngine('_vevuru_play_squares', startFen, 'e2', 'e4', '')).toEqual({ san: 'e4', uci: 'e2e4', fen: afterE4 })
  })
})

describe('the layout’s words, which the module and the page take from one table', () => {
  test('place every word of a classification where the page reads it', () => {
    const answer = callEngine('_vevuru_classify', loadSmallBook(), classification(['e4', 'c5'], ['e2e4', 'c7c5']))
    if (isFailure(answer)) throw new Error(answer.error.message)
    const { AnswerHeader: header, BookStateAnswer: state, VariationRun: run, NextBookMove: move } = layoutRecords
    const { words, start } = answer
    const stateWord = (place: number) => words[start + place]
    // The Bowdler Attack (index 1) is selected, so the state is locked onto it; its last move is
    // the one move and the one variation further on.
    expect(stateWord(state.at.flags)).toBe(layoutFlags.BookStateFlag.locked)
    expect([
      stateWord(state.at.currentClassification),
      stateWord(state.at.activeOpening),
      stateWord(state.at.activeVariation),
      stateWord(state.at.lastBookOpening),
      stateWord(state.at.lastBookVariation),
    ]).toEqual([1, 0, 1, 0, 1])
    expect([stateWord(state.at.offBookAtPly), stateWord(state.at.lastBookPly)]).toEqual([0, 2])
    expect([stateWord(state.at.runCount), stateWord(state.at.moveCount)]).toEqual([1, 1])
    const runAt = start + state.size
    expect([words[runAt + run.at.begin], words[runAt + run.at.end]]).toEqual([0, 1])
    const moveAt = runAt + run.size
    expect([words[moveAt + move.at.representative], words[moveAt + move.at.sanLine], words[moveAt + move.at.lineCount]]).toEqual([1, 1, 1])
    // The module counts the words that the table's records make up.
    const headerAt = start - header.size
    expect(words[headerAt + header.at.wordCount]).toBe(state.size + run.size + move.size)
    expect(words[headerAt + header.at.flags]! & layoutFlags.AnswerFlag.refusal).toBe(0)
  })
})

describe('answer shapes', () => {
  test.each<[string, unknown, string[]]>([
    ['a played move', { san: 'e4', uci: 'e2e4', fen: afterE4 }, []],
    ['a member missing', { san: 'e4', uci: 'e2e4' }, ['answer.fen: expected a text, got undefined']],
    ['a member of another kind', { san: 'e4', uci: 4, fen: afterE4 }, ['answer.uci: expected a text, got 4']],
    ['a member the type lacks', { san: 'e4', uci: 'e2e4', fen: afterE4, check: true }, ['answer.check: not in the type']],
    ['no object', ['e4'], ['answer: expected an object, got ["e4"]']],
  ])('%s', (_, value, problems) => {
    expect(engineAnswers._vevuru_play_san.problems(value, 'answer')).toEqual(problems)
  })

  test.each<[string, unknown, string[]]>([
    ['a refusal', { error: { kind: 'IllegalMove', message: 'no' } }, []],
    ['a replay refusal with its ply and move', { error: { kind: 'ReplayError', message: 'no', ply: 2, san: 'e4' } }, []],
    ['a kind the page does not know', { error: { kind: 'Oops', message: 'no' } }, [
      'answer.error.kind: expected "InvalidFen" or "InvalidSquare" or "IllegalMove" or "TypeError" or "RangeError" or "ReplayError" or "StaleBook", got "Oops"',
    ]],
    ['a ply that is no integer', { error: { kind: 'ReplayError', message: 'no', ply: 1.5, san: 'e4' } }, [
      'answer.error.ply: expected an integer, got 1.5',
    ]],
  ])('%s', (_, value, problems) => {
    expect(failureAnswer.problems(value, 'answer')).toEqual(problems)
  })

  test('the words of a book state and their place', () => {
    const state = callEngine('_vevuru_classify', loadSmallBook(), classification(['e4', 'c5'], ['e2e4', 'c7c5']))
    const broken = { ...state, words: [2, 3], start: 1.5 }
    expect(engineAnswers._vevuru_classify.problems(broken, 'state')).toEqual([
      'state.words: expected 32-bit words, got [2,3]',
      'state.start: expected an integer, got 1.5',
    ])
  })

  test('lists inside a book load', () => {
    const broken = { words: new Int32Array(2), texts: ['Bc4', 5] }
    expect(engineAnswers._vevuru_load_book.problems(broken, 'load')).toEqual(['load.texts[1]: expected a text, got 5'])
  })
})
