#include "chess/position.hpp"

#include "bitboard.hpp"

namespace vevuru::chess {

using namespace bitboard;

namespace {

// Castling rights that survive a move from or to each square: a king or rook leaving its home
// square, or a rook captured on it, ends the rights that depend on it.
constexpr std::array<std::uint8_t, 64> kCastlingKept = [] {
  std::array<std::uint8_t, 64> kept{};
  kept.fill(15);
  kept[E1] = 15 & ~3;
  kept[H1] = 15 & ~1;
  kept[A1] = 15 & ~2;
  kept[E8] = 15 & ~12;
  kept[H8] = 15 & ~4;
  kept[A8] = 15 & ~8;
  return kept;
}();

constexpr std::uint8_t code(Piece piece) {
  return static_cast<std::uint8_t>(1 + 6 * static_cast<int>(piece.color) +
                                   static_cast<int>(piece.type));
}

constexpr Piece decode(std::uint8_t code) {
  return {static_cast<Color>((code - 1) / 6), static_cast<PieceType>((code - 1) % 6)};
}

}  // namespace

Position::Position() {
  constexpr PieceType kBackRank[8] = {PieceType::Rook,   PieceType::Knight, PieceType::Bishop,
                                      PieceType::Queen,  PieceType::King,   PieceType::Bishop,
                                      PieceType::Knight, PieceType::Rook};
  for (int file = 0; file < 8; ++file) {
    put({Color::White, kBackRank[file]}, makeSquare(file, 0));
    put({Color::White, PieceType::Pawn}, makeSquare(file, 1));
    put({Color::Black, PieceType::Pawn}, makeSquare(file, 6));
    put({Color::Black, kBackRank[file]}, makeSquare(file, 7));
  }
  castlingRights_ = 15;
}

void Position::put(Piece piece, Square square) {
  byType_[static_cast<int>(piece.type)] |= bit(square);
  byColor_[static_cast<int>(piece.color)] |= bit(square);
  board_[square] = code(piece);
}

void Position::remove(Square square) {
  const Piece piece = decode(board_[square]);
  byType_[static_cast<int>(piece.type)] &= ~bit(square);
  byColor_[static_cast<int>(piece.color)] &= ~bit(square);
  board_[square] = 0;
}

std::optional<Piece> Position::pieceAt(Square square) const {
  if (board_[square] == 0) return std::nullopt;
  return decode(board_[square]);
}

Position Position::after(Move move) const {
  Position next = *this;
  const Piece moving = decode(board_[move.from]);
  const bool capture = board_[move.to] != 0;

  next.enPassant_ = kNoSquare;
  next.halfmoveClock_ = moving.type == PieceType::Pawn || capture ? 0 : halfmoveClock_ + 1;
  if (capture) next.remove(move.to);
  next.remove(move.from);
  next.put(move.promotion ? Piece{moving.color, *move.promotion} : moving, move.to);

  const int fileDistance = fileOf(move.to) - fileOf(move.from);
  const int rankDistance = rankOf(move.to) - rankOf(move.from);
  if (moving.type == PieceType::Pawn) {
    if (move.to == enPassant_) next.remove(makeSquare(fileOf(move.to), rankOf(move.from)));
    if (rankDistance == 2 || rankDistance == -2)
      next.enPassant_ = static_cast<std::uint8_t>((move.from + move.to) / 2);
  } else if (moving.type == PieceType::King && (fileDistance == 2 || fileDistance == -2)) {
    const int rank = rankOf(move.from);
    const Square rookFrom = makeSquare(fileDistance > 0 ? 7 : 0, rank);
    const Square rookTo = makeSquare(fileDistance > 0 ? 5 : 3, rank);
    next.remove(rookFrom);
    next.put({moving.color, PieceType::Rook}, rookTo);
  }

  next.castlingRights_ &= kCastlingKept[move.from] & kCastlingKept[move.to];
  if (sideToMove_ == Color::Black) ++next.fullmoveNumber_;
  next.sideToMove_ = opposite(sideToMove_);
  return next;
}

}  // namespace vevuru::chess
