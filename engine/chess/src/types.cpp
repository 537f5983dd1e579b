/*
 * Converts pieces, squares and moves to and from text: promotion letters, square names such as
 * "e4", and UCI move strings.
 */
#include "chess/types.hpp"
#include "chess/move.hpp"

namespace vevuru::chess {

// UCI writes promotion pieces in lowercase; any other type gives '?'.
char promotionLetter(PieceType type) {
  switch (type) {
    case PieceType::Knight:
      return 'n';
    case PieceType::Bishop:
      return 'b';
    case PieceType::Rook:
      return 'r';
    case PieceType::Queen:
      return 'q';
    default:
      return '?';
  }
}

// Either case is read, so "e8=Q" and "e7e8q" both give a queen.
std::optional<PieceType> promotionFromLetter(char letter) {
  switch (letter) {
    case 'n':
    case 'N':
      return PieceType::Knight;
    case 'b':
    case 'B':
      return PieceType::Bishop;
    case 'r':
    case 'R':
      return PieceType::Rook;
    case 'q':
    case 'Q':
      return PieceType::Queen;
    default:
      return std::nullopt;
  }
}

// The text must be exactly two characters, a lowercase file a to h then a rank 1 to 8.
std::optional<Square> parseSquare(std::string_view name) {
  if (name.size() != 2 || name[0] < 'a' || name[0] > 'h' || name[1] < '1' || name[1] > '8') {
    return std::nullopt;
  }
  return makeSquare(name[0] - 'a', name[1] - '1');
}

std::string squareName(Square square) {
  return {static_cast<char>('a' + fileOf(square)), static_cast<char>('1' + rankOf(square))};
}

// From and to squares, then the promotion letter if any, e.g. "e7e8q".
std::string toUci(Move move) {
  std::string uci = squareName(move.from) + squareName(move.to);
  if (move.promotion) uci += promotionLetter(*move.promotion);
  return uci;
}

}  // namespace vevuru::chess
