import { afterEach, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest'
import { startBook, startFen, type OpeningRepository } from '../book'
import { loadBuiltEngine, openBuiltBook } from '../testing'
import { createBookStore, stepDelayMs, type BookStore } from './bookStore'

// Lines of the shipped book used below.
const sicilian = 1162 // 1.e4 c5, the family root of "Sicilian Defense"
const najdorf = 1522 // "Sicilian Defense: Najdorf Variation", 10 plies
const najdorfUci = ['e2e4', 'c7c5', 'g1f3', 'd7d6', 'd2d4', 'c5d4', 'f3d4', 'g8f6', 'b1c3', 'a7a6']
const ruyLopez = 2562
const kingsPawnGame = 805 // 1.e4

let repository: OpeningRepository
beforeAll(async () => {
  await loadBuiltEngine()
  repository = await openBuiltBook()
})

let store: ReturnType<typeof createBookStore>
const state = () => store.getState()
const plies = () => state().currentUCIHistory.length
const elapse = (ms: number) => vi.advanceTimersByTimeAsync(ms)
const settle = () => vi.advanceTimersByTimeAsync(0)

/** The fields of the store, without its actions. */
function fields(of: BookStore) {
  return Object.fromEntries(Object.entries(of).filter(([, value]) => typeof value !== 'function'))
}

async function readyStore(open: () => Promise<OpeningRepository> = async () => repository) {
  store = createBookStore(open)
  await state().init()
  return store
}

/** Plays UCI moves on the main board, each of which must be accepted. */
function play(...moves: string[]) {
  for (const move of moves) expect(state().playNextBookMove(move), move).toBe(true)
}

beforeEach(() => {
  vi.useFakeTimers()
})
afterEach(() => {
  vi.useRealTimers()
})

describe('init', () => {
  test('loads the book once, shared by every caller, and describes the start position', async () => {
    let opens = 0
    store = createBookStore(async () => {
      opens += 1
      return repository
    })
    expect(state().status).toBe('loading')
    const first = state().init()
    const second = state().init()
    expect(second).toBe(first)
    await first
    expect(opens).toBe(1)
    expect(state()).toMatchObject({ status: 'ready', errorMessage: null, repository })
    expect(state().book?.byId.size).toBe(3709)
    expect(state().families).toHaveLength(148)
    expect(state().recommended.map((line) => line.id)).toEqual([1162, 2562, 2917, 2271, 2378])
    const { nextBookMoves } = state().bookState
    expect(nextBookMoves).toHaveLength(20)
    expect(nextBookMoves[0]).toMatchObject({ uci: 'e2e4', lineCount: 2005, openingId: kingsPawnGame })

    await state().init()
    expect(opens).toBe(1)
  })

  test('a failed load shows its message; a later init loads again', async () => {
    const failures: unknown[] = [new Error('Failed to load /openings.db (HTTP 404).'), 'engine gone', new Error()]
    store = createBookStore(async () => {
      if (failures.length > 0) throw failures.shift()
      return repository
    })
    await state().init()
    expect(state()).toMatchObject({ status: 'error', errorMessage: 'Failed to load /openings.db (HTTP 404).' })
    await state().init()
    expect(state()).toMatchObject({ status: 'error', errorMessage: 'engine gone' })
    // Nothing to say: the error screen falls back to its own sentence.
    await state().init()
    expect(state()).toMatchObject({ status: 'error', errorMessage: null, book: null })
    const retry = state().init()
    expect(state()).toMatchObject({ status: 'loading', errorMessage: null })
    await retry
    expect(state().status).toBe('ready')
  })

  test('takes over a load begun before it; after a failed one, a later init opens the book afresh', async () => {
    let opens = 0
    const countingStore = () =>
      createBookStore(async () => {
        opens += 1
        return repository
      })
    store = countingStore()
    await state().init(startBook(async () => repository))
    expect(opens).toBe(0)
    expect(state()).toMatchObject({ status: 'ready', repository })

    store = countingStore()
    const failed = startBook(() => Promise.reject(new Error('Failed to load /openings.db (HTTP 404).')))
    await state().init(failed)
    expect(state()).toMatchObject({ status: 'error', errorMessage: 'Failed to load /openings.db (HTTP 404).' })
    await state().init()
    expect(opens).toBe(1)
    expect(state()).toMatchObject({ status: 'ready', errorMessage: null, repository })
  })
})

describe('moves on the board', () => {
  beforeEach(() => readyStore())

  test('a played move extends the three histories and the book state', () => {
    expect(state().makeMove('e2', 'e4')).toBe(true)
    expect(state()).toMatchObject({
      currentSANHistory: ['e4'],
      currentUCIHistory: ['e2e4'],
      epdHistory: ['rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -'],
      currentFEN: 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1',
    })
    expect(state().bookState.currentClassification?.id).toBe(kingsPawnGame)
  })

  test.each([
    ['the side not to move', 'e7', 'e5'],
    ['an illegal square', 'e2', 'e5'],
    ['an empty square', 'e4', 'e5'],
    ['no square at all', 'z9', 'e4'],
  ])('a refused move (%s) returns false and changes nothing', (_, from, to) => {
    const before = fields(state())
    expect(state().makeMove(from, to)).toBe(false)
    expect(fields(state())).toEqual(before)
  })

  test('a refused move still stops a running replay and drops a pending autoplay move', async () => {
    const replay = state().jumpToLineMove(najdorf, 9)
    await elapse(stepDelayMs)
    const before = fields(state())
    expect(state().makeMove('a1', 'a5')).toBe(false)
    expect(fields(state())).toEqual({ ...before, isAnimatingLine: false })
    await elapse(10 * stepDelayMs)
    expect(plies()).toBe(2)
    expect(await replay).toBe(false)

    state().selectOpening(najdorf)
    state().setAutoplayBlack(true)
    state().reset()
    play('e2e4')
    expect(state().makeMove('a1', 'a5')).toBe(false)
    await elapse(stepDelayMs)
    expect(state().currentUCIHistory).toEqual(['e2e4'])
  })

  describe('playNextBookMove', () => {
    // 1.e4 d5 2.exd5 c6 3.dxc6 Nf6 4.cxb7 Nbd7: a White pawn on b7 can take on a8 or c8.
    const beforePromotion = ['e4', 'd5', 'exd5', 'c6', 'dxc6', 'Nf6', 'cxb7', 'Nbd7']

    test('a text shorter than four characters plays nothing and stops nothing', async () => {
      const replay = state().jumpToLineMove(najdorf, 3)
      expect(state().playNextBookMove('e2')).toBe(false)
      expect(state().isAnimatingLine).toBe(true)
      await elapse(3 * stepDelayMs)
      expect(await replay).toBe(true)
      expect(plies()).toBe(4)
    })

    test.each([
      ['b7a8', 'bxa8=Q', 'b7a8q'],
      ['b7c8n', 'bxc8=N', 'b7c8n'],
      ['b7c8rx', 'bxc8=R', 'b7c8r'],
    ])('%s promotes as %s', (uci, san, played) => {
      expect(state().loadCustomLine(beforePromotion)).toBe(true)
      expect(state().playNextBookMove(uci)).toBe(true)
      expect(state().currentSANHistory.at(-1)).toBe(san)
      expect(state().currentUCIHistory.at(-1)).toBe(played)
    })

    test('a promotion dropped on the board becomes a queen', () => {
      expect(state().loadCustomLine(beforePromotion)).toBe(true)
      expect(state().makeMove('b7', 'a8')).toBe(true)
      expect(state().currentSANHistory.at(-1)).toBe('bxa8=Q')
    })
  })

  test('undo takes back the last move; with no moves it changes nothing', () => {
    const atStart = state()
    state().undo()
    expect(state()).toBe(atStart)

    play('e2e4', 'c7c5')
    store.setState({ lineError: 'an earlier failure', clickedMoveIndex: 1 })
    state().undo()
    expect(state()).toMatchObject({
      currentSANHistory: ['e4'],
      currentUCIHistory: ['e2e4'],
      currentFEN: 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1',
      lineError: null,
      clickedMoveIndex: null,
    })
    expect(state().epdHistory).toHaveLength(1)
    expect(state().bookState.currentClassification?.id).toBe(kingsPawnGame)
  })

  test('reset keeps the studied opening, drops the variation and describes the start position', async () => {
    state().selectOpening(najdorf)
    await settle()
    state().setAutoplayWhite(true)
    state().setSearchQuery('caro')
    await settle()
    play('e2e4', 'c7c5')
    const { studyVariations, searchResults } = state()

    state().reset()
    expect(state()).toMatchObject({
      currentSANHistory: [],
      currentUCIHistory: [],
      epdHistory: [],
      currentFEN: startFen,
      selectedOpeningId: sicilian,
      selectedVariationId: null,
      searchQuery: 'caro',
      autoplayWhite: true,
    })
    expect(state().studyVariations).toBe(studyVariations)
    expect(state().searchResults).toBe(searchResults)
    expect(state().bookState.currentClassification?.id).toBe(sicilian)
    expect(state().bookState.nextBookMoves).toHaveLength(20)
  })

  test('flipBoard turns the board and leaves a replay running', async () => {
    const replay = state().jumpToLineMove(najdorf, 2)
    state().flipBoard()
    expect(state().boardOrientation).toBe('black')
    await elapse(2 * stepDelayMs)
    expect(await replay).toBe(true)
    state().flipBoard()
    expect(state().boardOrientation).toBe('white')
  })
})

describe('search', () => {
  test('before the book is loaded only the text is stored', () => {
    store = createBookStore(async () => repository)
    state().setSearchQuery('caro')
    expect(state()).toMatchObject({ searchQuery: 'caro', searchResults: [] })
  })

  test('a text of blanks is stored as typed and finds nothing', async () => {
    await readyStore()
    state().setSearchQuery('caro')
    await settle()
    expect(state().searchResults.length).toBeGreaterThan(0)
    state().setSearchQuery('   ')
    expect(state()).toMatchObject({ searchQuery: '   ', searchResults: [] })
  })

  /** A ready store whose answers to "sicilian" arrive 100 ms late. */
  const storeWithSlowSearch = () =>
    readyStore(async () => ({
      ...repository,
      search: async (query, limit) => {
        if (query === 'sicilian') await new Promise((resolve) => setTimeout(resolve, 100))
        return repository.search(query, limit)
      },
    }))

  test('of two quick searches only the later one’s results are stored', async () => {
    await storeWithSlowSearch()
    state().setSearchQuery('sicilian')
    state().setSearchQuery('  caro ')
    await elapse(100)
    expect(state().searchQuery).toBe('  caro ')
    expect(state().searchResults).toEqual(await repository.search('caro'))
  })

  test.each([
    ['the search text is cleared', () => state().setSearchQuery('')],
    ['an opening is selected', () => state().selectOpening(sicilian)],
    ['the explorer returns to browsing', () => state().returnToBrowseMode()],
  ])('an answer that arrives after %s is dropped', async (_, overtake) => {
    await storeWithSlowSearch()
    state().setSearchQuery('sicilian')
    overtake()
    await elapse(100)
    expect(state()).toMatchObject({ searchQuery: '', searchResults: [] })
  })
})

describe('selection', () => {
  test.each([
    ['a variation selects its family root and itself', najdorf, sicilian, najdorf],
    ['a family-level line selects itself alone', sicilian, sicilian, null],
    ['a variation of a family without a root selects its parent', 600, 599, 600],
    ['a variation without a root or a parent selects itself alone', 471, 471, null],
    ['an id the book does not hold is selected as it is', 99999, 99999, null],
  ])('%s', async (_, id, opening, variation) => {
    await readyStore()
    state().selectOpening(id)
    expect(state()).toMatchObject({ selectedOpeningId: opening, selectedVariationId: variation })
  })

  test('selecting an opening clears the search and autoplay and loads its variations', async () => {
    await readyStore()
    state().setSearchQuery('najdorf')
    await settle()
    state().setAutoplayBlack(true)
    store.setState({ lineError: 'an earlier failure' })
    state().selectOpening(najdorf)
    expect(state()).toMatchObject({
      searchQuery: '',
      searchResults: [],
      lineError: null,
      autoplayBlack: false,
    })
    expect(state().bookState.currentClassification?.id).toBe(najdorf)
    await settle()
    expect(state().studyVariations).toHaveLength(387)

    state().selectOpening(ruyLopez)
    await settle()
    expect(state().studyVariations).toHaveLength(51)
  })

  test('the variation list of an opening that is no longer selected is dropped', async () => {
    await readyStore(async () => ({
      ...repository,
      getVariationsForOpening: async (id) => {
        if (id === sicilian) await new Promise((resolve) => setTimeout(resolve, 100))
        return repository.getVariationsForOpening(id)
      },
    }))
    state().selectOpening(sicilian)
    state().selectOpening(ruyLopez)
    await elapse(100)
    expect(state().studyVariations).toHaveLength(51)
  })

  test('selectVariation takes a variation the book state offers, even with no opening selected', async () => {
    await readyStore()
    state().selectVariation(najdorf) // at the start every variation line is available
    expect(state()).toMatchObject({ selectedOpeningId: null, selectedVariationId: najdorf })
  })

  test('selectVariation with a variation neither studied nor available changes nothing', async () => {
    await readyStore()
    play('d2d4')
    const before = state()
    state().selectVariation(najdorf)
    expect(state()).toBe(before)
  })

  test('returnToBrowseMode drops the selection and the search and keeps the moves', async () => {
    await readyStore()
    state().selectOpening(najdorf)
    await settle()
    play('e2e4')
    state().setSearchQuery('caro')
    await settle()
    state().returnToBrowseMode()
    expect(state()).toMatchObject({
      selectedOpeningId: null,
      selectedVariationId: null,
      searchQuery: '',
      searchResults: [],
      studyVariations: [],
      currentUCIHistory: ['e2e4'],
    })
    expect(state().bookState.currentClassification?.id).toBe(kingsPawnGame)
  })
})

describe('loading a line', () => {
  beforeEach(() => readyStore())

  test('an empty custom line puts the board at the start and clears the selection', () => {
    state().selectOpening(najdorf)
    play('e2e4')
    expect(state().loadCustomLine([])).toBe(true)
    expect(state()).toMatchObject({
      currentSANHistory: [],
      currentFEN: startFen,
      selectedOpeningId: null,
      selectedVariationId: null,
    })
  })

  test('a custom line is shown in one step, in the rules’ own notation', () => {
    expect(state().loadCustomLine(['e4', 'e5', 'Nf3', 'Nc6', 'Bb5', 'a6', 'Ba4', 'Nf6', '0-0'])).toBe(true)
    expect(state().currentSANHistory).toEqual(['e4', 'e5', 'Nf3', 'Nc6', 'Bb5', 'a6', 'Ba4', 'Nf6', 'O-O'])
    expect(state().bookState.isOffBook).toBe(false)
    play('f8e7') // the game behind the board holds the whole line
    expect(state().currentSANHistory.at(-1)).toBe('Be7')
  })

  test('a custom line with an illegal third move leaves the board as it was', () => {
    play('d2d4')
    const before = fields(state())
    expect(state().loadCustomLine(['e4', 'e5', 'Ke3'])).toBe(false)
    expect(fields(state())).toEqual({
      ...before,
      lineError: 'Couldn\'t load opening: illegal move "Ke3" at ply 3.',
    })
  })

  test('a saved opening that is not in the book is refused', async () => {
    expect(await state().loadOpeningById(99999)).toBe(false)
    expect(state().lineError).toBe('That saved opening is no longer in the opening book.')
  })

  test('a saved opening is shown to its end', async () => {
    const shown = state().loadOpeningById(najdorf)
    await elapse(9 * stepDelayMs)
    expect(await shown).toBe(true)
    expect(state().currentUCIHistory).toEqual(najdorfUci)
    expect(state()).toMatchObject({ selectedOpeningId: sicilian, selectedVariationId: najdorf, clickedMoveIndex: 9 })
    expect(state().studyVariations).toHaveLength(387)
  })
})

describe('line replay', () => {
  beforeEach(() => readyStore())

  test('from the start, ply index 3 shows ply 1 at once and the others 150 ms apart', async () => {
    const replay = state().jumpToLineMove(najdorf, 3)
    expect(state()).toMatchObject({ isAnimatingLine: true, clickedMoveIndex: 3, selectedVariationId: najdorf })
    expect(state().selectedOpeningId).toBe(sicilian)
    expect(plies()).toBe(1)
    for (const expected of [2, 3, 4]) {
      await elapse(stepDelayMs - 1)
      expect(plies()).toBe(expected - 1)
      await elapse(1)
      expect(plies()).toBe(expected)
    }
    expect(await replay).toBe(true)
    expect(state().isAnimatingLine).toBe(false)
    expect(state().currentUCIHistory).toEqual(najdorfUci.slice(0, 4))
    expect(state().bookState.currentClassification).not.toBeNull()
  })

  test('six plies on the board and a target of index 2 take three moves back', async () => {
    play(...najdorfUci.slice(0, 6))
    const replay = state().jumpToLineMove(najdorf, 2)
    expect(plies()).toBe(5)
    await elapse(stepDelayMs)
    expect(plies()).toBe(4)
    await elapse(stepDelayMs)
    expect(plies()).toBe(3)
    expect(await replay).toBe(true)
    play('d7d6') // the game behind the board agrees with the histories
  })

  test('plyIndex -1 takes every move of the line back, one per step', async () => {
    play(...najdorfUci.slice(0, 3))
    const replay = state().jumpToLineMove(najdorf, -1)
    expect(plies()).toBe(2)
    await elapse(2 * stepDelayMs)
    expect(await replay).toBe(true)
    expect(state()).toMatchObject({ currentFEN: startFen, clickedMoveIndex: null })
  })

  test('a board on another line returns to the start and plays the line from ply 1', async () => {
    play('d2d4', 'd7d5')
    const frames: number[] = []
    const unsubscribe = store.subscribe((next) => frames.push(next.currentUCIHistory.length))
    const replay = state().jumpToLineMove(najdorf, 1)
    await elapse(stepDelayMs)
    expect(await replay).toBe(true)
    unsubscribe()
    expect(state().currentUCIHistory).toEqual(['e2e4', 'c7c5'])
    expect(frames.filter((count, index) => count !== frames[index - 1])).toEqual([2, 0, 1, 2])
  })

  test('the move at the current ply of the line on the board: no step, true at once', async () => {
    play(...najdorfUci.slice(0, 2))
    const flags: boolean[] = []
    const unsubscribe = store.subscribe((next, previous) => {
      if (next.isAnimatingLine !== previous.isAnimatingLine) flags.push(next.isAnimatingLine)
    })
    expect(await state().jumpToLineMove(najdorf, 1)).toBe(true)
    unsubscribe()
    expect(flags).toEqual([true, false])
    expect(state()).toMatchObject({ selectedOpeningId: sicilian, selectedVariationId: najdorf, clickedMoveIndex: 1 })
  })

  test('a second replay stops the first and runs on from where the first had got to', async () => {
    const first = state().jumpToLineMove(najdorf, 9)
    await elapse(2 * stepDelayMs)
    expect(plies()).toBe(3)
    const second = state().jumpToLineMove(najdorf, 5)
    expect(plies()).toBe(4)
    await elapse(2 * stepDelayMs)
    expect(await first).toBe(false)
    expect(await second).toBe(true)
    expect(plies()).toBe(6)
    await elapse(10 * stepDelayMs)
    expect(plies()).toBe(6)
  })

  test('a move dropped during a replay stops it', async () => {
    const replay = state().jumpToLineMove(najdorf, 9)
    await elapse(stepDelayMs)
    expect(state().makeMove('b1', 'c3')).toBe(true)
    expect(state().isAnimatingLine).toBe(false)
    await elapse(10 * stepDelayMs)
    expect(await replay).toBe(false)
    expect(state().currentUCIHistory).toEqual(['e2e4', 'c7c5', 'b1c3'])
  })

  test('a variation the studied opening offers keeps that opening, even from another family', async () => {
    state().selectOpening(sicilian)
    await settle()
    const pterodactyl = state().studyVariations.find((line) => line.family === 'Pterodactyl Defense')!
    const replay = state().jumpToLineMove(pterodactyl.id, 1)
    await elapse(stepDelayMs)
    expect(await replay).toBe(true)
    expect(state()).toMatchObject({ selectedOpeningId: sicilian, selectedVariationId: pterodactyl.id })
  })

  test('a selection made during a replay lasts until its next frame', async () => {
    const replay = state().jumpToLineMove(najdorf, 3)
    state().selectOpening(ruyLopez)
    expect(state().selectedOpeningId).toBe(ruyLopez)
    await elapse(3 * stepDelayMs)
    expect(await replay).toBe(true)
    expect(state()).toMatchObject({ selectedOpeningId: sicilian, selectedVariationId: najdorf })
  })

  test.each([
    [99999, 0, 'Unknown opening line 99999.'],
    [najdorf, 10, 'plyIndex 10 out of range for a 10-ply line'],
    [najdorf, -2, 'plyIndex -2 out of range for a 10-ply line'],
  ])('a replay of line %i to index %i that cannot run leaves a running one alone', async (id, index, text) => {
    const running = state().jumpToLineMove(najdorf, 3)
    expect(await state().jumpToLineMove(id, index)).toBe(false)
    expect(state()).toMatchObject({ lineError: text, isAnimatingLine: true })
    await elapse(3 * stepDelayMs)
    expect(await running).toBe(true)
  })

  test('a book line whose moves cannot be played names the move and its ply', async () => {
    const line = state().book!.byId.get(najdorf)!
    const broken = { ...line, san: ['e4', 'c5', 'Nf3', 'Ke7'] }
    store.setState({ book: { ...state().book!, byId: new Map([[najdorf, broken]]) } })
    expect(await state().jumpToLineMove(najdorf, 3)).toBe(false)
    expect(state().lineError).toBe('Couldn\'t replay line: illegal move "Ke7" at ply 4.')
    expect(plies()).toBe(0)
  })
})

describe('returnToLastBookPosition', () => {
  beforeEach(() => readyStore())

  test('puts the board back at the last book move in one step', () => {
    play('e2e4', 'e7e5', 'g1f3', 'b8c6', 'h2h4')
    expect(state().bookState).toMatchObject({ isOffBook: true, offBookAtPly: 5, lastBookMove: { ply: 4 } })
    expect(state().returnToLastBookPosition()).toBe(true)
    expect(state().currentUCIHistory).toEqual(['e2e4', 'e7e5', 'g1f3', 'b8c6'])
    expect(state().bookState.isOffBook).toBe(false)
    play('f1b5')
  })

  test('with nothing played there is no last book move to return to', () => {
    expect(state().returnToLastBookPosition()).toBe(false)
    expect(state().currentUCIHistory).toEqual([])
  })
})

describe('autoplay', () => {
  beforeEach(async () => {
    await readyStore()
    state().selectOpening(najdorf)
  })

  test('answers a White move with the variation’s Black move after 150 ms', async () => {
    state().setAutoplayBlack(true)
    play('e2e4')
    await elapse(stepDelayMs - 1)
    expect(plies()).toBe(1)
    await elapse(1)
    expect(state().currentUCIHistory).toEqual(['e2e4', 'c7c5'])
  })

  test('switching the side off within the 150 ms prevents the answer', async () => {
    state().setAutoplayBlack(true)
    play('e2e4')
    await elapse(100)
    state().setAutoplayBlack(false)
    await elapse(stepDelayMs)
    expect(plies()).toBe(1)
  })

  test('with White on, the first move comes after 150 ms; with both on, the variation plays to its end', async () => {
    state().setAutoplayWhite(true)
    await elapse(stepDelayMs)
    expect(state().currentUCIHistory).toEqual(['e2e4'])
    state().setAutoplayBlack(true)
    await elapse(20 * stepDelayMs)
    expect(state().currentUCIHistory).toEqual(najdorfUci)
  })

  test('a board that left the variation, or an opening without a variation, is not played', async () => {
    state().setAutoplayBlack(true)
    play('d2d4')
    await elapse(stepDelayMs)
    expect(plies()).toBe(1)

    state().selectOpening(sicilian)
    state().reset()
    state().setAutoplayWhite(true)
    await elapse(stepDelayMs)
    expect(plies()).toBe(0)
  })
})
