/*
 * Keeps a position in mirrored forms, bitboards by piece type and by color plus a code byte per
 * square, and put and remove update them together so they stay in step. after copies the position
 * and applies a legal move to the copy: captures, promotion, en passant, the castling rook,
 * castling rights, both clocks and the side to move.
 */
#include "chess/position.hpp"

#include <cassert>
#include <limits>

#include "bitboard.hpp"

namespace vevuru::chess {

using namespace bitboard;

namespace {

// Castling rights that a move from or to each square ends: a king or rook leaving its home
// square, or a rook captured on it, ends the rights that depend on it.
constexpr std::array<CastlingRights, 64> kCastlingLost = [] {
  // Every other square maps to no rights, so ordinary moves lose none.
  std::array<CastlingRights, 64> lost{};
  lost[E1] = CastlingRights(CastlingRight::WhiteKingside) | CastlingRight::WhiteQueenside;
  lost[H1] = CastlingRight::WhiteKingside;
  lost[A1] = CastlingRight::WhiteQueenside;
  lost[E8] = CastlingRights(CastlingRight::BlackKingside) | CastlingRight::BlackQueenside;
  lost[H8] = CastlingRight::BlackKingside;
  lost[A8] = CastlingRight::BlackQueenside;
  return lost;
}();

// One more move on a counter, which stays at its largest value rather than wrap to 0.
constexpr std::uint32_t counted(std::uint32_t counter) {
  return counter == std::numeric_limits<std::uint32_t>::max() ? counter : counter + 1;
}

// Byte code 1 + 6 × color + type leaves 0 for an empty square; e.g. color value 1 and type value 2
// give 9, and decode reads back (9-1)/6 = 1 and (9-1)%6 = 2.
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
  castlingRights_ = CastlingRights::all();
}

// Bits are ORed in without clearing an earlier occupant, so a square must be emptied with remove
// first.
void Position::put(Piece piece, Square square) {
  byType_[static_cast<int>(piece.type)] |= bit(square);
  byColor_[static_cast<int>(piece.color)] |= bit(square);
  board_[square] = code(piece);
}

// The piece is read from board_ to know which bitboards to clear.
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
  assert(legalMoves().contains(move));
  Position next = *this;
  const Piece moving = decode(board_[move.from]);
  // Only a piece on the target counts; an en passant capture lands on an empty square but still
  // resets the clock because a pawn moved.
  const bool capture = board_[move.to] != 0;

  next.enPassant_ = kNoSquare;
  next.halfmoveClock_ = moving.type == PieceType::Pawn || capture ? 0 : counted(halfmoveClock_);
  // The captured piece goes first, since put does not clear the old bits.
  if (capture) next.remove(move.to);
  next.remove(move.from);
  next.put(move.promotion ? Piece{moving.color, *move.promotion} : moving, move.to);

  const int fileDistance = fileOf(move.to) - fileOf(move.from);
  const int rankDistance = rankOf(move.to) - rankOf(move.from);
  if (moving.type == PieceType::Pawn) {
    // A pawn landing on the en passant square takes the pawn on the target's file and the start's
    // rank.
    if (move.to == enPassant_) next.remove(makeSquare(fileOf(move.to), rankOf(move.from)));
    // A double push leaves the crossed square, the midpoint, e.g. e2 (12) to e4 (28) gives 20, e3.
    if (rankDistance == 2 || rankDistance == -2)
      next.enPassant_ = static_cast<std::uint8_t>((move.from + move.to) / 2);
  } else if (moving.type == PieceType::King && (fileDistance == 2 || fileDistance == -2)) {
    // A king moving two files castles, and its rook jumps from the corner to the square the king
    // crossed, h to f or a to d.
    const int rank = rankOf(move.from);
    const Square rookFrom = makeSquare(fileDistance > 0 ? 7 : 0, rank);
    const Square rookTo = makeSquare(fileDistance > 0 ? 5 : 3, rank);
    next.remove(rookFrom);
    next.put({moving.color, PieceType::Rook}, rookTo);
  }

  // Both squares clear rights, so a rook captured on its home square also ends that side's right.
  next.castlingRights_ = castlingRights_.without(kCastlingLost[move.from] | kCastlingLost[move.to]);
  // The fullmove number rises only after Black moves.
  if (sideToMove_ == Color::Black) next.fullmoveNumber_ = counted(fullmoveNumber_);
  next.sideToMove_ = opposite(sideToMove_);
  return next;
}

}  // namespace vevuru::chess
