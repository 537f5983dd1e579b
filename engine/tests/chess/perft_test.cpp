// Leaf counts of the standard perft positions: any fault in move generation (castling, en passant,
// pins, promotions, check evasions) changes one of them.
#include <gtest/gtest.h>

#include "chess/position.hpp"

namespace vevuru::chess {
namespace {

struct PerftCase {
  const char* name;
  const char* fen;
  int depth;
  std::uint64_t nodes;
};

void PrintTo(const PerftCase& c, std::ostream* out) { *out << c.name; }

class PerftTest : public testing::TestWithParam<PerftCase> {};

TEST_P(PerftTest, CountsLeaves) {
  const PerftCase& c = GetParam();
  const auto position = Position::fromFen(c.fen);
  ASSERT_TRUE(position.ok()) << position.error().message;
  EXPECT_EQ(perft(*position, c.depth), c.nodes);
}

INSTANTIATE_TEST_SUITE_P(
    StandardPositions, PerftTest,
    testing::Values(
        PerftCase{"StartDepth5", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5,
                  4'865'609},
        PerftCase{"KiwipeteDepth4",
                  "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4,
                  4'085'603},
        PerftCase{"EndgamePinsDepth6", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 6, 11'030'083},
        PerftCase{"PromotionsDepth5",
                  "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 5,
                  15'833'292},
        PerftCase{"MirroredPromotionsDepth5",
                  "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 5,
                  15'833'292},
        PerftCase{"CastlingPromotionDepth5",
                  "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 5, 89'941'194},
        PerftCase{"MiddlegameDepth5",
                  "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 5,
                  164'075'551},
        // No game reaches it, but the FEN reader takes it: 263 moves, more than any game position.
        PerftCase{"RingOfQueensDepth2", "QQQQQQrk/Q4Qrr/Q5QQ/Q6Q/Q6Q/Q6Q/Q6Q/KQQQQQQQ w - - 0 1", 2,
                  1'072}),
    [](const testing::TestParamInfo<PerftCase>& row) { return row.param.name; });

}  // namespace
}  // namespace vevuru::chess
