// Castling rights: which of the four castlings each side may still make, as a small set.
#pragma once

#include <cstdint>

#include "chess/types.hpp"

namespace vevuru::chess {

// Each right is its own bit, so any set of them fits in the low four bits of one byte.
enum class CastlingRight : std::uint8_t {
  WhiteKingside = 1 << 0,
  WhiteQueenside = 1 << 1,
  BlackKingside = 1 << 2,
  BlackQueenside = 1 << 3,
};

constexpr CastlingRight kingside(Color color) {
  return color == Color::White ? CastlingRight::WhiteKingside : CastlingRight::BlackKingside;
}

constexpr CastlingRight queenside(Color color) {
  return color == Color::White ? CastlingRight::WhiteQueenside : CastlingRight::BlackQueenside;
}

class CastlingRights {
 public:
  constexpr CastlingRights() = default;
  // Not explicit, so a single right converts to a set wherever one is expected, which lets all()
  // chain | over bare rights.
  constexpr CastlingRights(CastlingRight right) : bits_(static_cast<std::uint8_t>(right)) {}

  static constexpr CastlingRights all() {
    return CastlingRights(CastlingRight::WhiteKingside) | CastlingRight::WhiteQueenside |
           CastlingRight::BlackKingside | CastlingRight::BlackQueenside;
  }

  constexpr bool has(CastlingRight right) const {
    return (bits_ & static_cast<std::uint8_t>(right)) != 0;
  }
  constexpr bool empty() const { return bits_ == 0; }

  constexpr CastlingRights operator|(CastlingRights other) const {
    return fromBits(bits_ | other.bits_);
  }
  // Clears the given bits: all().without(kingside(Color::White)) leaves only WhiteQueenside,
  // BlackKingside and BlackQueenside.
  constexpr CastlingRights without(CastlingRights other) const {
    return fromBits(bits_ & ~other.bits_);
  }
  constexpr bool operator==(const CastlingRights&) const = default;

 private:
  // The int is cut to a byte. In without, the complement sets high bits of the int, but the & with
  // bits_ has already cleared them.
  static constexpr CastlingRights fromBits(int bits) {
    CastlingRights rights;
    rights.bits_ = static_cast<std::uint8_t>(bits);
    return rights;
  }

  // Zero is the empty set.
  std::uint8_t bits_ = 0;
};

}  // namespace vevuru::chess
