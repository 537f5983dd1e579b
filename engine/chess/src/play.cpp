#include "chess/play.h"

namespace vevuru::chess {

PlayedMove play(const Position& position, Move move) {
  return {move, toSan(position, move), toUci(move), position.after(move)};
}

Result<PlayedMove, MoveError> playSquares(const Position& position, Square from, Square to,
                                          std::optional<PieceType> promotion) {
  for (const Move& move : position.legalMoves()) {
    if (move.from != from || move.to != to) continue;
    if (!move.promotion) return play(position, move);
    if (!promotion) return fail(MoveError{"the promotion piece is missing"});
    if (move.promotion == promotion) return play(position, move);
  }
  return fail(MoveError{"no legal move from " + squareName(from) + " to " + squareName(to)});
}

Result<PlayedMove, MoveError> playSan(const Position& position, std::string_view san, SanMode mode) {
  Result<Move, MoveError> move = parseSan(position, san, mode);
  if (!move) return fail(std::move(move).error());
  return play(position, *move);
}

}  // namespace vevuru::chess
