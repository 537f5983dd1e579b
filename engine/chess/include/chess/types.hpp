// The small vocabulary of the rules: colours, pieces and squares.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vevuru::chess {

enum class Color : std::uint8_t { White, Black };

constexpr Color opposite(Color color) {
  return color == Color::White ? Color::Black : Color::White;
}

enum class PieceType : std::uint8_t { Pawn, Knight, Bishop, Rook, Queen, King };

struct Piece {
  Color color;
  PieceType type;
  bool operator==(const Piece&) const = default;
};

// Lower-case promotion letter of UCI ("q"); for pawns and kings, which no pawn becomes, '?'.
char promotionLetter(PieceType type);

// The piece a pawn may promote to from its letter, either case: n, b, r, q.
std::optional<PieceType> promotionFromLetter(char letter);

// Squares are numbered a1 = 0, b1 = 1, ... h8 = 63: file + 8 * rank.
// clang-format off
enum Square : std::uint8_t {
  A1, B1, C1, D1, E1, F1, G1, H1,
  A2, B2, C2, D2, E2, F2, G2, H2,
  A3, B3, C3, D3, E3, F3, G3, H3,
  A4, B4, C4, D4, E4, F4, G4, H4,
  A5, B5, C5, D5, E5, F5, G5, H5,
  A6, B6, C6, D6, E6, F6, G6, H6,
  A7, B7, C7, D7, E7, F7, G7, H7,
  A8, B8, C8, D8, E8, F8, G8, H8,
};
// clang-format on

// File and rank run 0..7 (file a = 0, rank 1 = 0).
constexpr int fileOf(Square square) { return square & 7; }
constexpr int rankOf(Square square) { return square >> 3; }
constexpr Square makeSquare(int file, int rank) { return static_cast<Square>(file + 8 * rank); }

// "e4" -> E4; anything else (upper-case file, out of range, extra characters) -> nullopt.
std::optional<Square> parseSquare(std::string_view name);
std::string squareName(Square square);

}  // namespace vevuru::chess
