// Bitboards (bit n = square n) and the attack tables of the move generator, built at compile time.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace vevuru::chess::bitboard {

using Bitboard = std::uint64_t;

// square must lie in 0..63, since shifting by 64 or more is undefined.
constexpr Bitboard bit(int square) { return Bitboard{1} << square; }

inline int lowest(Bitboard b) { return std::countr_zero(b); }
// Both need a non-empty board: for 0, lowest gives 64 and highest gives -1.
inline int highest(Bitboard b) { return 63 - std::countl_zero(b); }
// b & (b - 1) clears the lowest set bit: for b = 0b1100 it returns 2 and leaves 0b1000.
inline int popLowest(Bitboard& b) {
  const int square = lowest(b);
  b &= b - 1;
  return square;
}
// True when at least two bits are set, since clearing the lowest one still leaves a bit.
inline bool several(Bitboard b) { return (b & (b - 1)) != 0; }

constexpr Bitboard kRank1 = 0xFFull;
constexpr Bitboard kRank8 = kRank1 << 56;

// The eight ray directions. The first four run towards higher square numbers, so the nearest
// blocker on them is the lowest set bit; on the other four it is the highest.
enum Direction { North, East, NorthEast, NorthWest, South, West, SouthWest, SouthEast };

struct Tables {
  std::array<Bitboard, 64> knight{};
  std::array<Bitboard, 64> king{};
  std::array<std::array<Bitboard, 64>, 2> pawnAttacks{};  // by colour: squares a pawn attacks
  std::array<std::array<Bitboard, 64>, 8> ray{};          // by direction, excluding the origin
  std::array<std::array<Bitboard, 64>, 64>
      between{};                                    // squares strictly between two aligned squares
  std::array<std::array<Bitboard, 64>, 64> line{};  // the whole line through two aligned squares
};

constexpr Tables makeTables() {
  // File and rank step of each Direction in enum order: North (0, +1), East (+1, 0), NorthEast
  // (+1, +1), NorthWest (-1, +1), then their opposites four places on.
  constexpr int kFileStep[8] = {0, 1, 1, -1, 0, -1, -1, 1};
  constexpr int kRankStep[8] = {1, 0, 1, 1, -1, 0, -1, -1};
  auto onBoard = [](int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; };
  // Adds each step's target that stays on the board, so edge squares get fewer: a knight on a1
  // reaches only b3 and c2.
  auto jumps = [&](int square, const int(*steps)[2], int count) {
    Bitboard targets = 0;
    for (int i = 0; i < count; ++i) {
      const int file = square % 8 + steps[i][0];
      const int rank = square / 8 + steps[i][1];
      if (onBoard(file, rank)) targets |= bit(file + 8 * rank);
    }
    return targets;
  };
  constexpr int kKnightSteps[8][2] = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                                      {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
  constexpr int kKingSteps[8][2] = {{0, 1},  {1, 1},   {1, 0},  {1, -1},
                                    {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
  constexpr int kWhitePawnSteps[2][2] = {{-1, 1}, {1, 1}};
  constexpr int kBlackPawnSteps[2][2] = {{-1, -1}, {1, -1}};

  Tables t;
  for (int square = 0; square < 64; ++square) {
    t.knight[square] = jumps(square, kKnightSteps, 8);
    t.king[square] = jumps(square, kKingSteps, 8);
    t.pawnAttacks[0][square] = jumps(square, kWhitePawnSteps, 2);
    t.pawnAttacks[1][square] = jumps(square, kBlackPawnSteps, 2);
    for (int direction = 0; direction < 8; ++direction) {
      Bitboard path = 0;
      int file = square % 8 + kFileStep[direction];
      int rank = square / 8 + kRankStep[direction];
      for (; onBoard(file, rank); file += kFileStep[direction], rank += kRankStep[direction]) {
        const int to = file + 8 * rank;
        // Stored before `to` joins the path, so it holds only the squares strictly between: going
        // North, between[a1][a4] is a2 and a3. Pairs on no shared line keep 0.
        t.between[square][to] = path;
        path |= bit(to);
      }
      t.ray[direction][square] = path;
    }
  }
  for (int from = 0; from < 64; ++from) {
    for (int direction = 0; direction < 8; ++direction) {
      const int opposite = (direction + 4) % 8;
      for (Bitboard targets = t.ray[direction][from]; targets != 0;) {
        const int to = std::countr_zero(targets);
        targets &= targets - 1;
        // Every target on the ray gets the same full line, both opposite rays plus the origin:
        // line[a1][c3] is the whole a1-h8 diagonal. line[s][s] and unaligned pairs stay 0.
        t.line[from][to] = t.ray[direction][from] | t.ray[opposite][from] | bit(from);
      }
    }
  }
  return t;
}

inline constexpr Tables kTables = makeTables();

template <Direction direction>
inline Bitboard rayAttacks(int square, Bitboard occupied) {
  Bitboard attacks = kTables.ray[direction][square];
  // The ray keeps the first blocker, and the xor removes everything beyond it. For a rook on a1
  // going North with a4 and a6 occupied, the ray a2-a8 minus the ray from a4 (a5-a8) leaves a2, a3
  // and a4.
  if (const Bitboard blockers = attacks & occupied) {
    // The comparison with South works because the four higher-numbered directions are the
    // enumerators before it.
    const int nearest = direction < South ? lowest(blockers) : highest(blockers);
    attacks ^= kTables.ray[direction][nearest];
  }
  return attacks;
}

inline Bitboard rookAttacks(int square, Bitboard occupied) {
  return rayAttacks<North>(square, occupied) | rayAttacks<East>(square, occupied) |
         rayAttacks<South>(square, occupied) | rayAttacks<West>(square, occupied);
}

inline Bitboard bishopAttacks(int square, Bitboard occupied) {
  return rayAttacks<NorthEast>(square, occupied) | rayAttacks<NorthWest>(square, occupied) |
         rayAttacks<SouthEast>(square, occupied) | rayAttacks<SouthWest>(square, occupied);
}

}  // namespace vevuru::chess::bitboard
