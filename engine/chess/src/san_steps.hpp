// The steps of SAN for callers that already hold a position's legal moves and the position a move
// leads to, so that playing a move generates each of them once.
#pragma once

#include <string>
#include <string_view>

#include "chess/san.hpp"

namespace vevuru::chess {

// SAN of a legal move; `legal` are the position's legal moves and `after` the position the move
// leads to.
std::string sanOf(const Position& position, Move move, const MoveList& legal,
                  const Position& after);

// The legal move that a text names in lenient SAN.
Result<Move, MoveError> findLenient(const Position& position, std::string_view text,
                                    const MoveList& legal);

// Strict mode refuses every text but the canonical SAN, which always reads back leniently as its
// own move: strict text is lenient text that reads back unchanged.
MoveError notStrictSan(const std::string& canonical);

}  // namespace vevuru::chess
