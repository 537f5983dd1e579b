// A chess position: pieces, side to move, castling rights, en-passant square and the two move
// counters. Values are small and cheap to copy; playing a move makes a new position.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "chess/castling.hpp"
#include "chess/move.hpp"
#include "chess/result.hpp"
#include "chess/types.hpp"

namespace vevuru::chess {

inline constexpr std::string_view kStartFen =
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The part of a FEN text that is malformed.
enum class FenField : std::uint8_t {
  FieldCount,  // not six blank-separated fields
  Placement,
  SideToMove,
  Castling,
  EnPassant,
  HalfmoveClock,
  FullmoveNumber,
};

struct FenError {
  FenField field;
  // Names the field and what was expected there, e.g.
  // "Invalid FEN: piece placement: rank 8 has 9 squares, expected 8".
  std::string message;
};

class Position {
 public:
  // The standard start position.
  Position();

  static Result<Position, FenError> fromFen(std::string_view fen);

  // All six fields. The en-passant field names the square only when the side to move has a legal
  // en-passant capture, so equal positions give equal texts however they were reached.
  std::string fen() const;

  std::optional<Piece> pieceAt(Square square) const;
  Color sideToMove() const { return sideToMove_; }
  bool inCheck() const;

  MoveList legalMoves() const;

  // The position after `move`, which must be one of legalMoves().
  Position after(Move move) const;

 private:
  using Bitboard = std::uint64_t;
  static constexpr std::uint8_t kNoSquare = 64;

  friend class MoveGenerator;
  friend class FenReader;

  Bitboard pieces(Color color, PieceType type) const {
    return byColor_[static_cast<int>(color)] & byType_[static_cast<int>(type)];
  }
  Bitboard occupied() const { return byColor_[0] | byColor_[1]; }
  void put(Piece piece, Square square);
  void remove(Square square);
  bool hasLegalEnPassant() const;

  std::array<Bitboard, 6> byType_{};
  std::array<Bitboard, 2> byColor_{};
  // Piece on each square: 0 for none, else 1 + 6 * colour + type.
  std::array<std::uint8_t, 64> board_{};
  Color sideToMove_ = Color::White;
  CastlingRights castlingRights_;
  // The square a pawn passed over on the last move (a two-square advance), else kNoSquare.
  std::uint8_t enPassant_ = kNoSquare;
  // Both counters stop at their largest value instead of wrapping, so that every position the
  // engine reaches writes a FEN that it reads back.
  std::uint32_t halfmoveClock_ = 0;
  std::uint32_t fullmoveNumber_ = 1;
};

// Leaf count of the legal move tree to `depth` plies; proves the move generator.
std::uint64_t perft(const Position& position, int depth);

}  // namespace vevuru::chess
