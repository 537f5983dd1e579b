// FEN in and out. Reading refuses every text that does not describe a playable position, and
// says which field is wrong and what it should hold.
#include <bit>
#include <charconv>
#include <vector>

#include "chess/position.hpp"
#include "chess/quote.hpp"

namespace vevuru::chess {

namespace {

// FEN letters in the order of the board's piece codes: the code of a piece is 1 + its index here.
constexpr std::string_view kPieceLetters = "PNBRQKpnbrqk";

// Fields are runs of characters other than ' '. Leading, trailing and repeated blanks make no
// empty fields, and a tab counts as part of a field. "a  b " gives two fields, and an empty text
// gives none.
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

// Every FEN error message has the form "Invalid FEN: <field name>: <detail>".
FenError invalid(FenField field, std::string_view name, const std::string& detail) {
  return {field, "Invalid FEN: " + std::string(name) + ": " + detail};
}

// std::from_chars for an unsigned type takes only decimal digits, so a sign, a trailing character
// or a value too large for 32 bits fails. An empty text is refused too.
std::optional<std::uint32_t> parseCounter(std::string_view text) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// A castling letter, the right it grants and the home squares its king and rook must stand on.
struct CastlingLetter {
  char letter;
  CastlingRight right;
  Square king;
  Square rook;
  Color color;
};

// fen() writes the letters in this order: KQkq.
constexpr CastlingLetter kCastlingLetters[] = {
    {'K', CastlingRight::WhiteKingside, E1, H1, Color::White},
    {'Q', CastlingRight::WhiteQueenside, E1, A1, Color::White},
    {'k', CastlingRight::BlackKingside, E8, H8, Color::Black},
    {'q', CastlingRight::BlackQueenside, E8, A8, Color::Black},
};

constexpr std::string_view kPlacementField = "piece placement";

}  // namespace

// Reads one FEN field at a time into a position; each reader returns the field's error, if any.
class FenReader {
 public:
  static Result<Position, FenError> read(std::string_view fen) {
    const std::vector<std::string_view> fields = splitFields(fen);
    if (fields.size() != 6) {
      return fail(invalid(
          FenField::FieldCount, "fields",
          "expected 6 blank-separated fields (placement, side to move, castling, en passant, "
          "halfmove clock, fullmove number), found " +
              std::to_string(fields.size())));
    }
    // A default Position is the start position, so its pieces and rights are cleared before the
    // placement is read in. Side to move and the counters are overwritten by their own readers.
    Position position;
    position.byType_ = {};
    position.byColor_ = {};
    position.board_ = {};
    position.castlingRights_ = {};
    // In field order, each reader relying on the fields before it (castling on the pieces, en
    // passant on the side to move).
    FieldError error = readPlacement(fields[0], position);
    // Each step runs only while no earlier one has failed, so the error returned is the first in
    // field order.
    if (!error) error = readSideToMove(fields[1], position);
    if (!error) error = readCastling(fields[2], position);
    if (!error) error = readEnPassant(fields[3], position);
    if (!error) error = readCounters(fields[4], fields[5], position);
    if (!error) error = checkSideNotToMove(position);
    if (error) return fail(std::move(*error));
    return position;
  }

 private:
  using FieldError = std::optional<FenError>;

  // Walks the field once, from rank 8 (index 7) down and from file a up, and file counts the
  // squares filled so far on the current rank. A letter past the eighth file is not placed but
  // still counts, so the check after it reports the overfull rank.
  static FieldError readPlacement(std::string_view field, Position& position) {
    int rank = 7;
    int file = 0;
    bool afterDigit = false;
    for (std::size_t at = 0; at < field.size(); ++at) {
      const char c = field[at];
      const bool digit = c >= '1' && c <= '8';
      if (c == '/') {
        // A '/' closes a rank, which must hold exactly 8 squares. A '/' after the eighth rank
        // takes rank below 0.
        if (file != 8) return squaresOnRank(rank, std::to_string(file));
        if (--rank < 0)
          return invalid(FenField::Placement, kPlacementField, "more than 8 ranks, expected 8");
        file = 0;
      } else if (digit) {
        // Two digits in a row are refused even when their sum fits, as in "44".
        if (afterDigit) {
          return invalid(FenField::Placement, kPlacementField,
                         "rank " + std::to_string(rank + 1) + " has two digits in a row (" +
                             quote(field.substr(at - 1, 2)) +
                             "), expected one digit for each run of empty squares");
        }
        // '0' and '9' are not digits here and fall through to the unexpected-character error.
        file += c - '0';
      } else if (const auto letter = kPieceLetters.find(c); letter != std::string_view::npos) {
        if (file < 8) {
          // An index below 6 is a white letter, and index % 6 follows the PieceType order Pawn,
          // Knight, Bishop, Rook, Queen, King.
          position.put(
              {letter < 6 ? Color::White : Color::Black, static_cast<PieceType>(letter % 6)},
              makeSquare(file, rank));
        }
        ++file;
      } else {
        return invalid(FenField::Placement, kPlacementField,
                       "unexpected character " + quoteFirstCharacter(field.substr(at)) +
                           ", expected a piece letter (PNBRQK, pnbrqk), a digit 1-8 or \"/\"");
      }
      afterDigit = digit;
      // A digit or letter that takes the rank past eight squares fails at once: "rnbqkbnr1"
      // reaches 9.
      if (file > 8) return squaresOnRank(rank, "more than 8");
    }
    // Ending on rank index r means 8 - r ranks were read, so a field of seven ranks ends on index
    // 1 and reports "7 ranks".
    if (rank != 0) {
      return invalid(FenField::Placement, kPlacementField,
                     std::to_string(8 - rank) + " ranks, expected 8");
    }
    if (file != 8) return squaresOnRank(rank, std::to_string(file));
    return checkPieces(position);
  }

  static FenError squaresOnRank(int rank, const std::string& count) {
    return invalid(FenField::Placement, kPlacementField,
                   "rank " + std::to_string(rank + 1) + " has " + count + " squares, expected 8");
  }

  // Requires exactly one king of each colour and no pawn on rank 1 or rank 8; the mask covers
  // those two ranks.
  static FieldError checkPieces(const Position& position) {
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
    return std::nullopt;
  }

  static FieldError readSideToMove(std::string_view field, Position& position) {
    // Case matters, so "W" is refused.
    if (field != "w" && field != "b") {
      return invalid(FenField::SideToMove, "side to move",
                     "expected \"w\" or \"b\", found " + quote(field));
    }
    position.sideToMove_ = field == "w" ? Color::White : Color::Black;
    return std::nullopt;
  }

  // "-" alone means no rights. Otherwise each of K, Q, k and q may appear once, in any order, and
  // a "-" among letters is refused as an unknown letter. A letter is accepted only with its king
  // and rook on their home squares, so "K" with the king on f1 fails.
  static FieldError readCastling(std::string_view field, Position& position) {
    constexpr std::string_view kCastlingField = "castling rights";
    if (field == "-") return std::nullopt;
    for (char c : field) {
      const CastlingLetter* named = nullptr;
      for (const CastlingLetter& candidate : kCastlingLetters) {
        if (candidate.letter == c) named = &candidate;
      }
      if (named == nullptr || position.castlingRights_.has(named->right)) {
        return invalid(
            FenField::Castling, kCastlingField,
            "expected \"-\" or each of the letters K, Q, k, q at most once, found " + quote(field));
      }
      if (position.pieceAt(named->king) != Piece{named->color, PieceType::King} ||
          position.pieceAt(named->rook) != Piece{named->color, PieceType::Rook}) {
        return invalid(FenField::Castling, kCastlingField,
                       std::string(1, c) + " needs the king on " + squareName(named->king) +
                           " and a rook on " + squareName(named->rook));
      }
      position.castlingRights_ = position.castlingRights_ | named->right;
    }
    return std::nullopt;
  }

  // The square must be on rank 6 when White moves (rank 3 for Black). The opponent's pawn must
  // stand just beyond it, and both the square and the one the pawn came from must be empty. For
  // example, with White to move, e6 needs a black pawn on e5 and e6 and e7 empty. The square is
  // stored even when no capture on it is possible.
  static FieldError readEnPassant(std::string_view field, Position& position) {
    if (field == "-") return std::nullopt;
    const bool whiteToMove = position.sideToMove_ == Color::White;
    const FenError expected =
        invalid(FenField::EnPassant, "en passant square",
                std::string("expected \"-\" or the square on rank ") + (whiteToMove ? "6" : "3") +
                    " that a " + (whiteToMove ? "black" : "white") +
                    " pawn has just passed with a two-square advance, found " + quote(field));
    const std::optional<Square> square = parseSquare(field);
    if (!square || rankOf(*square) != (whiteToMove ? 5 : 2)) return expected;
    const int step = whiteToMove ? -8 : 8;
    const auto pawnSquare = static_cast<Square>(*square + step);
    const auto origin = static_cast<Square>(*square - step);
    if (position.pieceAt(pawnSquare) != Piece{opposite(position.sideToMove_), PieceType::Pawn} ||
        position.pieceAt(*square) || position.pieceAt(origin)) {
      return expected;
    }
    position.enPassant_ = *square;
    return std::nullopt;
  }

  // The halfmove clock starts from 0 and the fullmove number from 1. The two are not checked
  // against each other.
  static FieldError readCounters(std::string_view halfmoveField, std::string_view fullmoveField,
                                 Position& position) {
    const std::optional<std::uint32_t> halfmove = parseCounter(halfmoveField);
    if (!halfmove) {
      return invalid(FenField::HalfmoveClock, "halfmove clock",
                     "expected a whole number from 0, found " + quote(halfmoveField));
    }
    const std::optional<std::uint32_t> fullmove = parseCounter(fullmoveField);
    if (!fullmove || *fullmove == 0) {
      return invalid(FenField::FullmoveNumber, "fullmove number",
                     "expected a whole number from 1, found " + quote(fullmoveField));
    }
    position.halfmoveClock_ = *halfmove;
    position.fullmoveNumber_ = *fullmove;
    return std::nullopt;
  }

  // The side that has just moved cannot have left its own king attacked.
  static FieldError checkSideNotToMove(const Position& position) {
    // A copy with the turn flipped lets inCheck() ask about the king of the side that has just
    // moved. The error is reported under the side-to-move field.
    Position passed = position;
    passed.sideToMove_ = opposite(position.sideToMove_);
    if (!passed.inCheck()) return std::nullopt;
    return invalid(FenField::SideToMove, "side to move",
                   std::string("the side not to move (") +
                       (position.sideToMove_ == Color::White ? "black" : "white") +
                       ") is in check");
  }
};

Result<Position, FenError> Position::fromFen(std::string_view fen) { return FenReader::read(fen); }

// Writes ranks 8 to 1 and files a to h, with each run of empty squares as one digit. The
// reserve(90) only sets aside room for a typical text and is not a limit.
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
      // By the board_ encoding 1 + 6 * colour + type, code - 1 is the piece's index in
      // kPieceLetters.
      text += kPieceLetters[code - 1];
    }
    if (empty) text += static_cast<char>('0' + empty);
    if (rank) text += '/';
  }
  text += sideToMove_ == Color::White ? " w " : " b ";
  if (castlingRights_.empty()) text += '-';
  for (const CastlingLetter& named : kCastlingLetters) {
    if (castlingRights_.has(named.right)) text += named.letter;
  }
  text += ' ';
  // The stored square is written only when a capture on it is legal, so a FEN read with an
  // unusable en-passant square comes back with "-".
  text += hasLegalEnPassant() ? squareName(static_cast<Square>(enPassant_)) : "-";
  text += ' ' + std::to_string(halfmoveClock_) + ' ' + std::to_string(fullmoveNumber_);
  return text;
}

}  // namespace vevuru::chess
