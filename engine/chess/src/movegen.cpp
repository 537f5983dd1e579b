// Legal move generation: king moves avoid every attacked square, other pieces are held to the
// check and pin rays, and only en passant, which can uncover a rank, is tried out on the board.
#include "bitboard.hpp"
#include "chess/position.hpp"

namespace vevuru::chess {

using namespace bitboard;

// Gathers move generation as static helpers over a Position; legalMoves works out the checkers,
// the king's danger squares and the pins once and shares them across every piece loop, while
// inCheck and hasLegalEnPassant reuse the same attack helpers.
class MoveGenerator {
 public:
  static MoveList legalMoves(const Position& position);
  static bool inCheck(const Position& position);
  static bool hasLegalEnPassant(const Position& position);

 private:
  static Bitboard attackersTo(const Position& p, int square, Bitboard occupied);
  static Bitboard attackedBy(const Position& p, Color color, Bitboard occupied);
  static Bitboard pinned(const Position& p, int king);
  static bool enPassantIsLegal(const Position& p, int from);
  static int kingSquare(const Position& p) {
    return lowest(p.pieces(p.sideToMove_, PieceType::King));
  }
};

// Every piece of either color that attacks `square` when the board holds `occupied`; only slider
// rays look at `occupied`, so a caller can test a board with pieces moved by passing an altered
// occupancy and then masking the result by color.
Bitboard MoveGenerator::attackersTo(const Position& p, int square, Bitboard occupied) {
  const Bitboard pawns = p.byType_[static_cast<int>(PieceType::Pawn)];
  const Bitboard queens = p.byType_[static_cast<int>(PieceType::Queen)];
  const Bitboard diagonal = p.byType_[static_cast<int>(PieceType::Bishop)] | queens;
  const Bitboard straight = p.byType_[static_cast<int>(PieceType::Rook)] | queens;
  // Pawn attackers are found backwards: one color's table read from `square` marks where a pawn of
  // the other color would stand to hit it, so table 0 pairs with byColor_[1] and table 1 with
  // byColor_[0].
  return (kTables.pawnAttacks[0][square] & pawns & p.byColor_[1]) |
         (kTables.pawnAttacks[1][square] & pawns & p.byColor_[0]) |
         (kTables.knight[square] & p.byType_[static_cast<int>(PieceType::Knight)]) |
         (kTables.king[square] & p.byType_[static_cast<int>(PieceType::King)]) |
         (bishopAttacks(square, occupied) & diagonal) | (rookAttacks(square, occupied) & straight);
}

// Union of every square a color attacks; `occupied` stops slider rays, so leaving a piece out of
// it lets rays run through that piece's square.
Bitboard MoveGenerator::attackedBy(const Position& p, Color color, Bitboard occupied) {
  constexpr Bitboard kFileA = 0x0101010101010101ull;
  constexpr Bitboard kFileH = kFileA << 7;
  const Bitboard pawns = p.pieces(color, PieceType::Pawn);
  // Pawns attack by shifting the whole set at once; a shift past the board edge wraps onto the far
  // file, which is masked out, e.g. a white pawn on h2 (15) shifted by 9 would land on a3 (24),
  // which ~kFileA removes.
  Bitboard attacked = color == Color::White ? ((pawns << 7) & ~kFileH) | ((pawns << 9) & ~kFileA)
                                            : ((pawns >> 9) & ~kFileH) | ((pawns >> 7) & ~kFileA);
  for (Bitboard knights = p.pieces(color, PieceType::Knight); knights;)
    attacked |= kTables.knight[popLowest(knights)];
  const Bitboard queens = p.pieces(color, PieceType::Queen);
  for (Bitboard diagonal = p.pieces(color, PieceType::Bishop) | queens; diagonal;) {
    attacked |= bishopAttacks(popLowest(diagonal), occupied);
  }
  for (Bitboard straight = p.pieces(color, PieceType::Rook) | queens; straight;) {
    attacked |= rookAttacks(popLowest(straight), occupied);
  }
  return attacked | kTables.king[lowest(p.pieces(color, PieceType::King))];
}

// Own pieces that stand alone between the king and an enemy slider. Snipers come from rays on an
// empty board, so every enemy slider aligned with the king is tried; the final mask drops enemy
// blockers, which only shield the king.
Bitboard MoveGenerator::pinned(const Position& p, int king) {
  const Color them = opposite(p.sideToMove_);
  const Bitboard queens = p.pieces(them, PieceType::Queen);
  const Bitboard snipers = (bishopAttacks(king, 0) & (p.pieces(them, PieceType::Bishop) | queens)) |
                           (rookAttacks(king, 0) & (p.pieces(them, PieceType::Rook) | queens));
  const Bitboard occupied = p.occupied();
  Bitboard pinnedPieces = 0;
  for (Bitboard s = snipers; s;) {
    const Bitboard blockers = kTables.between[king][popLowest(s)] & occupied;
    // No blocker means that slider gives check, and two or more mean it pins nothing.
    if (blockers && !several(blockers)) pinnedPieces |= blockers;
  }
  return pinnedPieces & p.byColor_[static_cast<int>(p.sideToMove_)];
}

// Plays en passant out on bitboards: the capturer leaves `from`, the captured pawn vanishes and
// the target fills, then the king is tested for attackers. This catches two pawns leaving one rank
// to uncover a rook or queen, a pin, and any check, including one from the captured pawn itself,
// which is dropped from `enemy`.
bool MoveGenerator::enPassantIsLegal(const Position& p, int from) {
  const int to = p.enPassant_;
  // The captured pawn stands one rank behind the target from the mover's side, e.g. white taking
  // on d6 (43) removes the pawn on d5 (35).
  const int captured = p.sideToMove_ == Color::White ? to - 8 : to + 8;
  const Bitboard occupied = (p.occupied() ^ bit(from) ^ bit(captured)) | bit(to);
  const Bitboard enemy = p.byColor_[static_cast<int>(opposite(p.sideToMove_))] & ~bit(captured);
  return (attackersTo(p, kingSquare(p), occupied) & enemy) == 0;
}

bool MoveGenerator::hasLegalEnPassant(const Position& p) {
  if (p.enPassant_ == Position::kNoSquare) return false;
  const Color us = p.sideToMove_;
  // Reading the opponent's pawn table from the target square gives exactly the squares from which
  // our pawns attack it, so no other pawns are scanned.
  for (Bitboard capturers = kTables.pawnAttacks[static_cast<int>(opposite(us))][p.enPassant_] &
                            p.pieces(us, PieceType::Pawn);
       capturers;) {
    if (enPassantIsLegal(p, popLowest(capturers))) return true;
  }
  return false;
}

// True when at least one enemy piece attacks the side to move's king on the current board.
bool MoveGenerator::inCheck(const Position& p) {
  const Bitboard enemy = p.byColor_[static_cast<int>(opposite(p.sideToMove_))];
  return (attackersTo(p, kingSquare(p), p.occupied()) & enemy) != 0;
}

// Order matters: king moves first, then an early return on double check, then every other piece
// limited to the evasion mask and, if pinned, to its pin line, and castling last, only when not in
// check.
MoveList MoveGenerator::legalMoves(const Position& p) {
  const Color us = p.sideToMove_;
  const Bitboard own = p.byColor_[static_cast<int>(us)];
  const Bitboard enemy = p.byColor_[static_cast<int>(opposite(us))];
  const Bitboard occupied = own | enemy;
  const int king = kingSquare(p);
  const Bitboard checkers = attackersTo(p, king, occupied) & enemy;
  // The king is taken off the board so that it cannot hide behind itself from a slider.
  const Bitboard danger = attackedBy(p, opposite(us), occupied ^ bit(king));

  MoveList moves;
  auto addAll = [&moves](int from, Bitboard targets) {
    while (targets)
      moves.push({static_cast<Square>(from), static_cast<Square>(popLowest(targets)), {}});
  };

  // King steps avoid own pieces and `danger`; because `danger` was built without the king, a
  // square further along a checking slider's ray counts as attacked.
  addAll(king, kTables.king[king] & ~own & ~danger);
  // In double check no single capture or block answers both checkers, so only king moves remain.
  if (several(checkers)) return moves;

  // With one checker, any other piece must capture it or step between it and the king.
  const Bitboard evasions =
      checkers ? kTables.between[king][lowest(checkers)] | checkers : ~Bitboard{0};
  const Bitboard pinnedPieces = pinned(p, king);
  auto allowed = [&](int from) {
    // A pinned piece is further limited to the line table entry for the king and its own square,
    // which keeps it on the pin.
    return pinnedPieces & bit(from) ? evasions & kTables.line[king][from] : evasions;
  };

  // Pinned knights are skipped outright, since every knight move leaves the line it is pinned on.
  for (Bitboard knights = p.pieces(us, PieceType::Knight) & ~pinnedPieces; knights;) {
    const int from = popLowest(knights);
    addAll(from, kTables.knight[from] & ~own & evasions);
  }
  const Bitboard queens = p.pieces(us, PieceType::Queen);
  // Queens join both slider sets, so their diagonal and straight moves come from separate loops.
  for (Bitboard diagonal = p.pieces(us, PieceType::Bishop) | queens; diagonal;) {
    const int from = popLowest(diagonal);
    addAll(from, bishopAttacks(from, occupied) & ~own & allowed(from));
  }
  for (Bitboard straight = p.pieces(us, PieceType::Rook) | queens; straight;) {
    const int from = popLowest(straight);
    addAll(from, rookAttacks(from, occupied) & ~own & allowed(from));
  }

  const int forward = us == Color::White ? 8 : -8;
  // Pawns that may push twice: the second rank for white and the seventh for black.
  const Bitboard startRank = us == Color::White ? kRank1 << 8 : kRank8 >> 8;
  auto addPawnMove = [&moves](int from, int to) {
    const auto f = static_cast<Square>(from);
    const auto t = static_cast<Square>(to);
    // A pawn move onto either back rank becomes four moves, one per promotion piece.
    if (bit(to) & (kRank1 | kRank8)) {
      for (PieceType piece :
           {PieceType::Queen, PieceType::Rook, PieceType::Bishop, PieceType::Knight}) {
        moves.push({f, t, piece});
      }
    } else {
      moves.push({f, t, {}});
    }
  };
  // Each pawn gets its own mask from `allowed`, so check and pins apply to pushes and captures
  // alike.
  for (Bitboard pawns = p.pieces(us, PieceType::Pawn); pawns;) {
    const int from = popLowest(pawns);
    const Bitboard targets = allowed(from);
    const int single = from + forward;
    // The double push is nested here so that a piece on the first square also blocks the second.
    if (!(occupied & bit(single))) {
      if (targets & bit(single)) addPawnMove(from, single);
      const int twice = single + forward;
      if ((startRank & bit(from)) && !(occupied & bit(twice)) && (targets & bit(twice)))
        addPawnMove(from, twice);
    }
    for (Bitboard captures = kTables.pawnAttacks[static_cast<int>(us)][from] & enemy & targets;
         captures;) {
      addPawnMove(from, popLowest(captures));
    }
    // En passant bypasses `targets`: the captured pawn is not on the target square, so the evasion
    // mask would reject taking a checking pawn; enPassantIsLegal settles check and pins itself.
    if (p.enPassant_ != Position::kNoSquare &&
        (kTables.pawnAttacks[static_cast<int>(us)][from] & bit(p.enPassant_)) &&
        enPassantIsLegal(p, from)) {
      addPawnMove(from, p.enPassant_);
    }
  }

  // Castling needs no check, empty squares between king and rook, and unattacked squares for the
  // king to cross and land on; on the queenside b must be empty but may be attacked. The move is
  // the king going two files.
  if (!checkers) {
    const int rank = us == Color::White ? 0 : 7;
    const Bitboard f = bit(makeSquare(5, rank)), g = bit(makeSquare(6, rank));
    const Bitboard b = bit(makeSquare(1, rank)), c = bit(makeSquare(2, rank)),
                   d = bit(makeSquare(3, rank));
    if (p.castlingRights_.has(kingside(us)) && !(occupied & (f | g)) && !(danger & (f | g))) {
      moves.push({static_cast<Square>(king), makeSquare(6, rank), {}});
    }
    if (p.castlingRights_.has(queenside(us)) && !(occupied & (b | c | d)) && !(danger & (c | d))) {
      moves.push({static_cast<Square>(king), makeSquare(2, rank), {}});
    }
  }
  return moves;
}

MoveList Position::legalMoves() const { return MoveGenerator::legalMoves(*this); }
bool Position::inCheck() const { return MoveGenerator::inCheck(*this); }
bool Position::hasLegalEnPassant() const { return MoveGenerator::hasLegalEnPassant(*this); }

// Counts leaf positions `depth` plies ahead; at depth 1 it counts the legal moves without playing
// them, and a depth of 0 or less counts the position itself.
std::uint64_t perft(const Position& position, int depth) {
  if (depth <= 0) return 1;
  const MoveList moves = position.legalMoves();
  if (depth == 1) return moves.size();
  std::uint64_t nodes = 0;
  for (const Move& move : moves) nodes += perft(position.after(move), depth - 1);
  return nodes;
}

}  // namespace vevuru::chess
