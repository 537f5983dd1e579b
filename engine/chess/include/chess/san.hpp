// Standard algebraic notation (SAN) out and in.
#pragma once

#include <string>
#include <string_view>

#include "chess/move.hpp"
#include "chess/position.hpp"
#include "chess/result.hpp"

namespace vevuru::chess {

// SAN of a legal move: piece letter, the least disambiguation that tells it apart (file, else
// rank, else both), "x" for captures, "=Q" for promotions, "+" for check, "#" for mate, and
// "O-O" / "O-O-O" for castling.
std::string toSan(const Position& position, Move move);

enum class SanMode {
  // Exactly the SAN that toSan writes, check and mate marks included.
  Strict,
  // Also: castling with zeros ("0-0"), moves by from and to squares ("e2e4", "e7e8q", "g1-f3"),
  // extra disambiguation ("Ng1f3"), missing, extra or wrong "+" / "#", a missing or extra "x"
  // (a pawn's capture still names its file: "ed5", never "d5"), promotion without "=" ("e8Q"),
  // and trailing "!" / "?" annotations. Nothing else: no "P" for pawns, no rank alone for a pawn
  // ("2e4"), no king move for castling ("Kg1").
  Lenient,
};

struct MoveError {
  std::string reason;  // e.g. "no legal move matches it", "ambiguous: Nbd2 or Nfd2"
};

Result<Move, MoveError> parseSan(const Position& position, std::string_view text, SanMode mode);

}  // namespace vevuru::chess
