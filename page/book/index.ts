// The book folder's public module: the engine façade, the opening book and its repository.
export { buildBookIndex, type BookIndex } from './bookIndex'
export { startBook, type BookStart } from './bookStart'
export {
  ReplayError,
  isPromotionLetter,
  isSquare,
  playedMovesOf,
  replayLine,
  startFen,
  toEpd,
  type PlayedMove,
  type PromotionLetter,
  type ReplayResult,
  type Square,
} from './chess'
export { ChessGame } from './chessGame'
export { classifyPosition, emptyBookState, type BookState, type NextBookMove } from './classifier'
export { nameCollator, nameRanks } from './collation'
export { isEngineLoaded, loadEngine } from './engine'
export { commonPrefixLength, firstDifference, startsWithMoves } from './moveLists'
export type { OpeningLine } from './openingLine'
export { openOpeningRepository, type BookSources, type OpeningRepository } from './repository'
export { timed } from './timed'
