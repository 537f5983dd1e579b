// The book folder's public module: the engine façade, the opening book and its repository.
export { buildBookIndex, type BookIndex } from './bookIndex'
export {
  ReplayError,
  playMoveBySquares,
  playSanMove,
  replayLine,
  startFen,
  toEpd,
  type EngineResult,
  type PlayedMove,
  type ReplayResult,
  type SanMode,
} from './chess'
export { ChessGame } from './chessGame'
export { classifyPosition, emptyBookState, type BookState, type LastBookMove, type NextBookMove } from './classifier'
export { nameRanks } from './collation'
export { isEngineLoaded, loadEngine, type EngineSource } from './engine'
export type { OpeningLine } from './openingLine'
export { openOpeningRepository, type BookSources, type OpeningRepository } from './repository'
export { timed } from './timed'
