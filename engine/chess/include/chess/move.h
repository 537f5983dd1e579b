// A move as from square, to square and promotion piece. Whether it castles, captures en passant
// or advances a pawn two squares follows from the position it is played in.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "chess/types.h"

namespace vevuru::chess {

struct Move {
  Square from;
  Square to;
  std::optional<PieceType> promotion;
  bool operator==(const Move&) const = default;
};

// UCI text: from, to and a lower-case promotion letter ("e2e4", "e7e8q"); castling is the king's
// two-square move ("e1g1").
std::string toUci(Move move);

// The legal moves of one position; no position has more than 218.
class MoveList {
 public:
  void push(Move move) { slots_.moves[size_++] = move; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const Move& operator[](std::size_t index) const { return slots_.moves[index]; }
  const Move* begin() const { return slots_.moves; }
  const Move* end() const { return slots_.moves + size_; }

 private:
  // Left uninitialised: a list is made at every node of a search and only its first size()
  // entries are ever read.
  union Slots {
    Slots() {}
    Move moves[256];
  } slots_;
  std::size_t size_ = 0;
};

}  // namespace vevuru::chess
