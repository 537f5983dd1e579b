/*
 * Turns a legal move into a PlayedMove holding the move, its canonical SAN, its UCI text and the
 * resulting position. Each entry point generates the legal moves once and hands them to playLegal,
 * which needs them for SAN disambiguation; they differ only in how the move is named: a Move
 * value, a pair of squares, or text.
 */
#include "chess/play.hpp"

#include <cassert>
#include <utility>

#include "san_steps.hpp"

namespace vevuru::chess {

namespace {

// `legal` are the position's legal moves, which the SAN needs to tell pieces apart.
PlayedMove playLegal(const Position& position, Move move, const MoveList& legal) {
  Position after = position.after(move);
  std::string san = sanOf(position, move, legal, after);
  return {move, std::move(san), toUci(move), after};
}

}  // namespace

PlayedMove play(const Position& position, Move move) {
  const MoveList legal = position.legalMoves();
  assert(legal.contains(move));
  return playLegal(position, move, legal);
}

Result<PlayedMove, MoveError> playSquares(const Position& position, Square from, Square to,
                                          std::optional<PieceType> promotion) {
  const MoveList legal = position.legalMoves();
  for (const Move& move : legal) {
    if (move.from != from || move.to != to) continue;
    if (!move.promotion) return playLegal(position, move, legal);
    // A square pair that reaches a promotion needs a piece, and the first promotion move met fails
    // without one; a piece given for a non-promotion move is ignored.
    if (!promotion) return fail(MoveError{"the promotion piece is missing"});
    if (move.promotion == promotion) return playLegal(position, move, legal);
  }
  return fail(MoveError{"no legal move from " + squareName(from) + " to " + squareName(to)});
}

Result<PlayedMove, MoveError> playSan(const Position& position, std::string_view san,
                                      SanMode mode) {
  const MoveList legal = position.legalMoves();
  Result<Move, MoveError> move = findLenient(position, san, legal);
  if (!move) return fail(std::move(move).error());
  PlayedMove played = playLegal(position, *move, legal);
  // Strict mode keeps the move only when the text equals the canonical SAN, check marks included.
  if (mode == SanMode::Strict && played.san != san) return fail(notStrictSan(played.san));
  return played;
}

}  // namespace vevuru::chess
