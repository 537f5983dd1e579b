// FEN in and out. Reading refuses every text that does not describe a playable position, and
// says which field is wrong and what it should hold.
#include <bit>
#include <charconv>
#include <vector>

#include "chess/position.hpp"

namespace vevuru::chess {

namespace {

// FEN letters in the order of the board's piece codes: the code of a piece is 1 + its index here.
constexpr std::string_view kPieceLetters = "PNBRQKpnbrqk";

std::vector<std::string_view> splitFields(std::string_view text) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (start < text.size()) {
    if (text[start] == ' ') {
      ++start;
      continue;
    }
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    fields.push_back(text.substr(start, end - start));
    start = end;
  }
  return fields;
}

Failure<FenError> invalid(FenField field, std::string_view name, const std::string& detail) {
  return fail(FenError{field, "Invalid FEN: " + std::string(name) + ": " + detail});
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::optional<std::uint32_t> parseCounter(std::string_view text) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

struct CastlingRight {
  char letter;
  std::uint8_t bit;
  Square king;
  Square rook;
  Color color;
};

constexpr CastlingRight kCastlingRights[] = {
    {'K', 1, E1, H1, Color::White},
    {'Q', 2, E1, A1, Color::White},
    {'k', 4, E8, H8, Color::Black},
    {'q', 8, E8, A8, Color::Black},
};

}  // namespace

Result<Position, FenError> Position::fromFen(std::string_view fen) {
  const std::vector<std::string_view> fields = splitFields(fen);
  if (fields.size() != 6) {
    return invalid(
        FenField::FieldCount, "fields",
        "expected 6 blank-separated fields (placement, side to move, castling, en passant, "
        "halfmove clock, fullmove number), found " +
            std::to_string(fields.size()));
  }

  Position position;
  position.byType_ = {};
  position.byColor_ = {};
  position.board_ = {};
  position.castlingRights_ = 0;

  constexpr std::string_view kPlacementField = "piece placement";
  int rank = 7;
  int file = 0;
  for (char c : fields[0]) {
    if (c == '/') {
      if (file != 8) {
        return invalid(FenField::Placement, kPlacementField,
                       "rank " + std::to_string(rank + 1) + " has " + std::to_string(file) +
                           " squares, expected 8");
      }
      if (--rank < 0)
        return invalid(FenField::Placement, kPlacementField, "more than 8 ranks, expected 8");
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
    } else if (const auto letter = kPieceLetters.find(c); letter != std::string_view::npos) {
      if (file < 8) {
        position.put({letter < 6 ? Color::White : Color::Black, static_cast<PieceType>(letter % 6)},
                     makeSquare(file, rank));
      }
      ++file;
    } else {
      return invalid(FenField::Placement, kPlacementField,
                     "unexpected character " + quoted(std::string_view(&c, 1)) +
                         ", expected a piece letter (PNBRQK, pnbrqk), a digit 1-8 or \"/\"");
    }
    if (file > 8) {
      return invalid(FenField::Placement, kPlacementField,
                     "rank " + std::to_string(rank + 1) + " has more than 8 squares, expected 8");
    }
  }
  if (rank != 0 || file != 8) {
    if (rank != 0) {
      return invalid(FenField::Placement, kPlacementField,
                     std::to_string(8 - rank) + " ranks, expected 8");
    }
    return invalid(FenField::Placement, kPlacementField,
                   "rank 1 has " + std::to_string(file) + " squares, expected 8");
  }
  for (Color color : {Color::White, Color::Black}) {
    const int kings = std::popcount(position.pieces(color, PieceType::King));
    if (kings != 1) {
      return invalid(FenField::Placement, kPlacementField,
                     std::to_string(kings) + (color == Color::White ? " white" : " black") +
                         " kings, expected 1");
    }
  }
  if (position.byType_[static_cast<int>(PieceType::Pawn)] & 0xFF000000000000FFull) {
    return invalid(FenField::Placement, kPlacementField,
                   "a pawn on rank 1 or 8, where no pawn can stand");
  }

  if (fields[1] != "w" && fields[1] != "b") {
    return invalid(FenField::SideToMove, "side to move",
                   "expected \"w\" or \"b\", found " + quoted(fields[1]));
  }
  position.sideToMove_ = fields[1] == "w" ? Color::White : Color::Black;

  constexpr std::string_view kCastlingField = "castling rights";
  if (fields[2] != "-") {
    for (char c : fields[2]) {
      const CastlingRight* right = nullptr;
      for (const CastlingRight& candidate : kCastlingRights) {
        if (candidate.letter == c) right = &candidate;
      }
      if (right == nullptr || (position.castlingRights_ & right->bit)) {
        return invalid(FenField::Castling, kCastlingField,
                       "expected \"-\" or each of the letters K, Q, k, q at most once, found " +
                           quoted(fields[2]));
      }
      if (position.pieceAt(right->king) != Piece{right->color, PieceType::King} ||
          position.pieceAt(right->rook) != Piece{right->color, PieceType::Rook}) {
        return invalid(FenField::Castling, kCastlingField,
                       std::string(1, c) + " needs the king on " + squareName(right->king) +
                           " and a rook on " + squareName(right->rook));
      }
      position.castlingRights_ |= right->bit;
    }
  }

  if (fields[3] != "-") {
    const bool whiteToMove = position.sideToMove_ == Color::White;
    const std::string expected =
        std::string("expected \"-\" or the square on rank ") + (whiteToMove ? "6" : "3") +
        " that a " + (whiteToMove ? "black" : "white") +
        " pawn has just passed with a two-square advance, found " + quoted(fields[3]);
    const std::optional<Square> square = parseSquare(fields[3]);
    if (!square || rankOf(*square) != (whiteToMove ? 5 : 2))
      return invalid(FenField::EnPassant, "en passant square", expected);
    const int step = whiteToMove ? -8 : 8;
    const auto pawnSquare = static_cast<Square>(*square + step);
    const auto origin = static_cast<Square>(*square - step);
    if (position.pieceAt(pawnSquare) != Piece{opposite(position.sideToMove_), PieceType::Pawn} ||
        position.pieceAt(*square) || position.pieceAt(origin)) {
      return invalid(FenField::EnPassant, "en passant square", expected);
    }
    position.enPassant_ = *square;
  }

  const std::optional<std::uint32_t> halfmove = parseCounter(fields[4]);
  if (!halfmove) {
    return invalid(FenField::HalfmoveClock, "halfmove clock",
                   "expected a whole number from 0, found " + quoted(fields[4]));
  }
  const std::optional<std::uint32_t> fullmove = parseCounter(fields[5]);
  if (!fullmove || *fullmove == 0) {
    return invalid(FenField::FullmoveNumber, "fullmove number",
                   "expected a whole number from 1, found " + quoted(fields[5]));
  }
  position.halfmoveClock_ = *halfmove;
  position.fullmoveNumber_ = *fullmove;

  // The side that has just moved cannot have left its own king attacked.
  Position passed = position;
  passed.sideToMove_ = opposite(position.sideToMove_);
  if (passed.inCheck()) {
    return invalid(FenField::SideToMove, "side to move",
                   std::string("the side not to move (") +
                       (position.sideToMove_ == Color::White ? "black" : "white") +
                       ") is in check");
  }
  return position;
}

std::string Position::fen() const {
  std::string text;
  text.reserve(90);
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const std::uint8_t code = board_[makeSquare(file, rank)];
      if (code == 0) {
        ++empty;
        continue;
      }
      if (empty) text += static_cast<char>('0' + empty);
      empty = 0;
      text += kPieceLetters[code - 1];
    }
    if (empty) text += static_cast<char>('0' + empty);
    if (rank) text += '/';
  }
  text += sideToMove_ == Color::White ? " w " : " b ";
  const std::size_t castlingStart = text.size();
  for (const CastlingRight& right : kCastlingRights) {
    if (castlingRights_ & right.bit) text += right.letter;
  }
  if (text.size() == castlingStart) text += '-';
  text += ' ';
  text += hasLegalEnPassant() ? squareName(static_cast<Square>(enPassant_)) : "-";
  text += ' ' + std::to_string(halfmoveClock_) + ' ' + std::to_string(fullmoveNumber_);
  return text;
}

}  // namespace vevuru::chess
