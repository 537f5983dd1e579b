// A move as from square, to square and promotion piece. Whether it castles, captures en passant
// or advances a pawn two squares follows from the position it is played in.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <optional>
#include <string>

#include "chess/types.hpp"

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

// The legal moves of one position. Games never reach more than 218, but a FEN may hold far more
// pieces than a game can (a board ringed with queens has 263), so the list holds as many as any
// placement allows: each square is reached from at most its 8 ray neighbours and 8 knight squares,
// and each of the 3 pawns that can reach a square on the last rank makes 4 moves there, not 1.
class MoveList {
 public:
  static constexpr std::size_t kCapacity = 64 * (8 + 8) + 8 * 3 * (4 - 1);

  // Precondition: size() < kCapacity.
  void push(Move move) {
    assert(size_ < kCapacity);
    slots_.moves[size_++] = move;
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Precondition: index < size().
  const Move& operator[](std::size_t index) const {
    assert(index < size_);
    return slots_.moves[index];
  }
  const Move* begin() const { return slots_.moves; }
  const Move* end() const { return slots_.moves + size_; }
  bool contains(Move move) const { return std::find(begin(), end(), move) != end(); }

 private:
  // Left uninitialised: a list is made at every node of a search and only its first size()
  // entries are ever read.
  union Slots {
    Slots() {}
    Move moves[kCapacity];
  } slots_;
  std::size_t size_ = 0;
};

}  // namespace vevuru::chess
