import { useStore } from 'zustand'
import { createStore, type StoreApi } from 'zustand/vanilla'
import {
  buildBookIndex,
  ChessGame,
  classifyPosition,
  emptyBookState,
  isEngineLoaded,
  loadEngine,
  openOpeningRepository,
  replayLine,
  startFen,
  timed,
  toEpd,
  type BookIndex,
  type BookState,
  type OpeningLine,
  type OpeningRepository,
  type ReplayResult,
} from '../book'
import { dueAutoplayMove } from './autoplay'
import {
  customLineFailureText,
  loadFailureText,
  missingSavedOpeningText,
  replayFailureText,
  unknownLineText,
} from './lineErrors'
import { planReplay, type LineHistories } from './lineReplay'

/** The pause between two steps of a line replay, and the wait before an autoplay move. */
export const stepDelayMs = 150

export type BoardOrientation = 'white' | 'black'
export type BookStatus = 'loading' | 'ready' | 'error'

export interface BookStoreFields {
  currentSANHistory: readonly string[]
  currentUCIHistory: readonly string[]
  epdHistory: readonly string[]
  currentFEN: string
  bookState: BookState
  selectedOpeningId: number | null
  selectedVariationId: number | null
  boardOrientation: BoardOrientation
  status: BookStatus
  errorMessage: string | null
  book: BookIndex | null
  repository: OpeningRepository | null
  families: readonly OpeningLine[]
  recommended: readonly OpeningLine[]
  searchResults: readonly OpeningLine[]
  searchQuery: string
  studyVariations: readonly OpeningLine[]
  clickedMoveIndex: number | null
  lineError: string | null
  isAnimatingLine: boolean
  autoplayWhite: boolean
  autoplayBlack: boolean
  showOverlay: boolean
}

export interface BookStoreActions {
  init(): Promise<void>
  makeMove(from: string, to: string, promotion?: string): boolean
  playNextBookMove(uci: string): boolean
  undo(): void
  reset(): void
  flipBoard(): void
  setSearchQuery(text: string): void
  selectOpening(id: number): void
  selectVariation(id: number): void
  jumpToLineMove(id: number, plyIndex: number): Promise<boolean>
  cancelActiveAnimation(): void
  returnToLastBookPosition(): boolean
  returnToBrowseMode(): void
  loadCustomLine(sanMoves: readonly string[]): boolean
  loadOpeningById(id: number): Promise<boolean>
  setAutoplayWhite(flag: boolean): void
  setAutoplayBlack(flag: boolean): void
  setShowOverlay(flag: boolean): void
}

export type BookStore = BookStoreFields & BookStoreActions

/** The fields the book state is computed from. */
type LineAndSelection = Pick<
  BookStoreFields,
  'currentSANHistory' | 'currentUCIHistory' | 'epdHistory' | 'selectedOpeningId' | 'selectedVariationId'
>

export function computeBookState(book: BookIndex | null, state: LineAndSelection): BookState {
  if (!book) return emptyBookState
  return classifyPosition(
    {
      sanHistory: state.currentSANHistory,
      uciHistory: state.currentUCIHistory,
      epdHistory: state.epdHistory,
      selectedOpeningId: state.selectedOpeningId,
      selectedVariationId: state.selectedVariationId,
    },
    book,
  )
}

const initialFields: BookStoreFields = {
  currentSANHistory: [],
  currentUCIHistory: [],
  epdHistory: [],
  currentFEN: startFen,
  bookState: emptyBookState,
  selectedOpeningId: null,
  selectedVariationId: null,
  boardOrientation: 'white',
  status: 'loading',
  errorMessage: null,
  book: null,
  repository: null,
  families: [],
  recommended: [],
  searchResults: [],
  searchQuery: '',
  studyVariations: [],
  clickedMoveIndex: null,
  lineError: null,
  isAnimatingLine: false,
  autoplayWhite: false,
  autoplayBlack: false,
  showOverlay: false,
}

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms))

const historiesOf = (line: LineHistories, plies = line.sanHistory.length) => ({
  currentSANHistory: line.sanHistory.slice(0, plies),
  currentUCIHistory: line.uciHistory.slice(0, plies),
  epdHistory: line.epdHistory.slice(0, plies),
})

/**
 * The page's main state: the moves on the main board, the loaded book, the explorer's search and
 * selection, the book state of the current line, line replay and autoplay.
 */
export function createBookStore(openRepository: () => Promise<OpeningRepository> = openOpeningRepository) {
  return createStore<BookStore>()((set, get) => {
    const boardGame = new ChessGame()
    let pendingInit: Promise<void> | null = null
    let searchGeneration = 0
    let animationGeneration = 0
    let autoplayGeneration = 0

    /** Stores the changes with the book state of the line and selection they lead to. */
    function update(changes: Partial<BookStoreFields>) {
      const next = { ...get(), ...changes }
      set({ ...changes, bookState: computeBookState(next.book, next) })
    }

    /** Puts the board at the end of a replayed line in one step. */
    function showReplayed(replay: ReplayResult) {
      boardGame.reset()
      for (const san of replay.sanHistory) boardGame.moveBySan(san)
      return { ...historiesOf(replay), currentFEN: replay.fen }
    }

    function requestStudyVariations(openingId: number) {
      get()
        .repository?.getVariationsForOpening(openingId)
        .then(
          (variations) => {
            if (get().selectedOpeningId === openingId) set({ studyVariations: variations })
          },
          () => {},
        )
    }

    async function loadBook() {
      set({ status: 'loading', errorMessage: null })
      try {
        set(await timed('load', readBook))
      } catch (error) {
        set({ status: 'error', errorMessage: loadFailureText(error) })
      }
    }

    /** The fields of a loaded book, with the book state of the current line and selection. */
    async function readBook(): Promise<Partial<BookStoreFields>> {
      const [repository] = await Promise.all([openRepository(), timed('start engine', () => loadEngine())])
      const lines = await repository.loadAllLines()
      const book = await timed('index', () => buildBookIndex(lines))
      const families = await repository.getFamilies()
      const recommended = await repository.getRecommended(5)
      return { repository, book, families, recommended, bookState: computeBookState(book, get()), status: 'ready' }
    }

    function scheduleAutoplay() {
      const generation = ++autoplayGeneration
      if (dueAutoplayMove(get()) === null) return
      void sleep(stepDelayMs).then(() => {
        if (generation !== autoplayGeneration) return
        const move = dueAutoplayMove(get())
        if (move !== null) get().playNextBookMove(move)
      })
    }

    const actions: BookStoreActions = {
      init() {
        if (get().status === 'ready') return Promise.resolve()
        pendingInit ??= loadBook().finally(() => {
          pendingInit = null
        })
        return pendingInit
      },

      makeMove(from, to, promotion) {
        get().cancelActiveAnimation()
        const played = isEngineLoaded() ? boardGame.moveBySquares(from, to, promotion || 'q') : null
        if (!played) return false
        const state = get()
        update({
          currentSANHistory: [...state.currentSANHistory, played.san],
          currentUCIHistory: [...state.currentUCIHistory, played.uci],
          epdHistory: [...state.epdHistory, toEpd(played.fen)],
          currentFEN: played.fen,
          clickedMoveIndex: null,
          lineError: null,
        })
        scheduleAutoplay()
        return true
      },

      playNextBookMove(uci) {
        if (uci.length < 4) return false
        return get().makeMove(uci.slice(0, 2), uci.slice(2, 4), uci.length > 4 ? uci[4] : undefined)
      },

      undo() {
        get().cancelActiveAnimation()
        if (!boardGame.undo()) return
        const state = get()
        update({
          currentSANHistory: state.currentSANHistory.slice(0, -1),
          currentUCIHistory: state.currentUCIHistory.slice(0, -1),
          epdHistory: state.epdHistory.slice(0, -1),
          currentFEN: boardGame.fen(),
          clickedMoveIndex: null,
          lineError: null,
        })
      },

      reset() {
        get().cancelActiveAnimation()
        boardGame.reset()
        update({
          currentSANHistory: [],
          currentUCIHistory: [],
          epdHistory: [],
          currentFEN: boardGame.fen(),
          selectedVariationId: null,
          clickedMoveIndex: null,
          lineError: null,
        })
      },

      flipBoard() {
        set({ boardOrientation: get().boardOrientation === 'white' ? 'black' : 'white' })
      },

      setSearchQuery(text) {
        set({ searchQuery: text })
        const { repository } = get()
        if (!repository) return
        // Any answer still on its way is for an older text.
        const generation = ++searchGeneration
        const query = text.trim()
        if (query === '') {
          set({ searchResults: [] })
          return
        }
        repository.search(query).then(
          (results) => {
            if (generation === searchGeneration) set({ searchResults: results })
          },
          () => {},
        )
      },

      selectOpening(id) {
        const { book } = get()
        const line = book?.byId.get(id)
        let openingId = id
        let variationId: number | null = null
        if (book && line && line.variation !== null) {
          const root =
            book.byFamilyRoot.get(line.family) ?? (line.parentId === null ? undefined : book.byId.get(line.parentId))
          if (root && root !== line) {
            openingId = root.id
            variationId = id
          }
        }
        autoplayGeneration += 1
        // The search is cleared below, so an answer still on its way has no text to belong to.
        searchGeneration += 1
        update({
          selectedOpeningId: openingId,
          selectedVariationId: variationId,
          searchQuery: '',
          searchResults: [],
          clickedMoveIndex: null,
          lineError: null,
          autoplayWhite: false,
          autoplayBlack: false,
        })
        requestStudyVariations(openingId)
      },

      selectVariation(id) {
        const { studyVariations, bookState } = get()
        const holds = (lines: readonly OpeningLine[]) => lines.some((line) => line.id === id)
        if (!holds(studyVariations) && !holds(bookState.availableVariations)) return
        autoplayGeneration += 1
        update({ selectedVariationId: id, lineError: null, autoplayWhite: false, autoplayBlack: false })
      },

      async jumpToLineMove(id, plyIndex) {
        const { book } = get()
        const line = book?.byId.get(id)
        if (!book || !line) {
          set({ lineError: unknownLineText(id) })
          return false
        }
        let replay: ReplayResult
        try {
          replay = replayLine(line.san, plyIndex)
        } catch (error) {
          set({ lineError: replayFailureText(error) })
          return false
        }

        get().cancelActiveAnimation()
        const generation = ++animationGeneration

        const current = get()
        let selectedOpeningId: number | null = line.id
        let selectedVariationId: number | null = null
        if (line.variation !== null) {
          selectedVariationId = line.id
          selectedOpeningId = current.studyVariations.some((variation) => variation.id === line.id)
            ? current.selectedOpeningId
            : (book.byFamilyRoot.get(line.family)?.id ?? line.id)
        }
        const board = {
          sanHistory: current.currentSANHistory,
          uciHistory: current.currentUCIHistory,
          epdHistory: current.epdHistory,
        }
        const plan = planReplay(board, replay, plyIndex + 1)
        if (plan.restart) boardGame.reset()
        const showFrame = (plies: number) =>
          update({
            ...historiesOf(plan.source, plies),
            currentFEN: boardGame.fen(),
            selectedOpeningId,
            selectedVariationId,
          })

        set({ clickedMoveIndex: plyIndex === -1 ? null : plyIndex, lineError: null, isAnimatingLine: true })
        showFrame(plan.firstPly)
        if (selectedOpeningId !== null && selectedOpeningId !== current.selectedOpeningId) {
          requestStudyVariations(selectedOpeningId)
        }

        const direction = Math.sign(plan.lastPly - plan.firstPly)
        for (let plies = plan.firstPly; plies !== plan.lastPly; plies += direction) {
          if (plies !== plan.firstPly) {
            await sleep(stepDelayMs)
            if (animationGeneration !== generation) return false
          }
          if (direction > 0) boardGame.moveBySan(plan.source.sanHistory[plies]!)
          else boardGame.undo()
          showFrame(plies + direction)
        }
        set({ isAnimatingLine: false })
        return true
      },

      cancelActiveAnimation() {
        animationGeneration += 1
        autoplayGeneration += 1
        if (get().isAnimatingLine) set({ isAnimatingLine: false })
      },

      returnToLastBookPosition() {
        get().cancelActiveAnimation()
        const { bookState, currentSANHistory } = get()
        if (!bookState.lastBookMove) return false
        let replay: ReplayResult
        try {
          replay = replayLine(currentSANHistory, bookState.lastBookMove.ply - 1)
        } catch (error) {
          set({ lineError: replayFailureText(error) })
          return false
        }
        update({ ...showReplayed(replay), clickedMoveIndex: null, lineError: null })
        return true
      },

      returnToBrowseMode() {
        get().cancelActiveAnimation()
        // As in selectOpening: the search is cleared, and so is any answer still on its way.
        searchGeneration += 1
        update({
          selectedOpeningId: null,
          selectedVariationId: null,
          searchQuery: '',
          searchResults: [],
          studyVariations: [],
          clickedMoveIndex: null,
          lineError: null,
          autoplayWhite: false,
          autoplayBlack: false,
        })
      },

      loadCustomLine(sanMoves) {
        get().cancelActiveAnimation()
        let replay: ReplayResult
        try {
          replay = replayLine(sanMoves, sanMoves.length - 1)
        } catch (error) {
          set({ lineError: customLineFailureText(error) })
          return false
        }
        update({
          ...showReplayed(replay),
          selectedOpeningId: null,
          selectedVariationId: null,
          clickedMoveIndex: null,
          lineError: null,
        })
        return true
      },

      async loadOpeningById(id) {
        const line = get().book?.byId.get(id)
        if (!line) {
          set({ lineError: missingSavedOpeningText })
          return false
        }
        return get().jumpToLineMove(id, Math.max(0, line.san.length - 1))
      },

      setAutoplayWhite(flag) {
        set({ autoplayWhite: flag })
        if (flag) scheduleAutoplay()
      },

      setAutoplayBlack(flag) {
        set({ autoplayBlack: flag })
        if (flag) scheduleAutoplay()
      },

      setShowOverlay(flag) {
        set({ showOverlay: flag })
      },
    }

    return { ...initialFields, ...actions }
  })
}

/** The page's one main store. */
export const bookStore: StoreApi<BookStore> = createBookStore()

/** Subscribes a component to one field of the main store, or to a value derived from it. */
export function useBookStore<T>(selector: (state: BookStore) => T): T {
  return useStore(bookStore, selector)
}
