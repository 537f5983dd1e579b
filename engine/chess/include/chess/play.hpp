// Playing one move and describing it in every notation the callers keep: one call per move.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "chess/move.hpp"
#include "chess/position.hpp"
#include "chess/result.hpp"
#include "chess/san.hpp"

namespace vevuru::chess {

struct PlayedMove {
  Move move;
  std::string san;  // as toSan writes it
  std::string uci;
  Position after;
};

// `move` must be legal in `position`.
PlayedMove play(const Position& position, Move move);

// The legal move from `from` to `to`. `promotion` chooses the piece of a promoting move and is
// required for one; for any other move it is ignored.
Result<PlayedMove, MoveError> playSquares(const Position& position, Square from, Square to,
                                          std::optional<PieceType> promotion);

Result<PlayedMove, MoveError> playSan(const Position& position, std::string_view san, SanMode mode);

}  // namespace vevuru::chess
