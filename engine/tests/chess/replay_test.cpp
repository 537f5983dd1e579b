/*
 * Tests replayLine, which plays a line of move texts up to a ply index and answers per-ply SAN,
 * UCI, FEN and EPD histories with the final FEN, or a failure whose message names the cause. One
 * parameterized test takes each row: for a row with an error it checks only the failure's message,
 * and otherwise it checks that the four histories have one entry per played ply and agree with
 * each other, then compares only the fields the row fills in. toEpd is tested on its own first,
 * since the replay checks lean on it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chess/position.hpp"
#include "chess/replay.hpp"

namespace vevuru::chess {
namespace {

using Moves = std::vector<std::string>;

// toEpd keeps the text up to the end of the fourth field; text with fewer fields comes back
// unchanged, and empty text stays empty.
TEST(ToEpdTest, KeepsTheFirstFourFields) {
  EXPECT_EQ(toEpd(kStartFen), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  EXPECT_EQ(toEpd("8/8/8/8/8/8/8/8 w"), "8/8/8/8/8/8/8/8 w");
  EXPECT_EQ(toEpd(""), "");
}

// One row per behaviour of the replay; the checks that a row leaves empty are not made.
struct ReplayCase {
  // With every field defaulted, a row can be written with designated initializers that name only
  // what it checks.
  const char* name = "";
  Moves moves{};
  // Counts from zero: -1 plays no move, and k plays the first k + 1 moves of the line.
  int plyIndex = -1;
  std::string error{};  // the failure's message; empty when the replay succeeds
  // The expected final FEN; the checks below compare it only when it is not empty.
  std::string fen{};
  Moves san{};
  std::string lastUci{};
  std::string lastEpd{};
};

void PrintTo(const ReplayCase& c, std::ostream* out) { *out << c.name; }

class ReplayTest : public testing::TestWithParam<ReplayCase> {};

TEST_P(ReplayTest, Replays) {
  const ReplayCase& c = GetParam();
  const auto result = replayLine(c.moves, c.plyIndex);
  if (!c.error.empty()) {
    ASSERT_FALSE(result.ok());
    // The error is a variant of failure types, so visit calls message() on whichever one is held.
    std::visit([&](const auto& failure) { EXPECT_EQ(failure.message(), c.error); }, result.error());
    return;
  }
  // On an unexpected failure, the failure's message is streamed into the assertion so the test
  // output shows why.
  ASSERT_TRUE(result.ok()) << std::visit([](const auto& failure) { return failure.message(); },
                                         result.error());
  // The number of played plies: plyIndex 1 gives 2 entries per history, and plyIndex -1 gives 0,
  // so every history must then be empty.
  const std::size_t plies = static_cast<std::size_t>(c.plyIndex + 1);
  EXPECT_EQ(result->sanHistory.size(), plies);
  EXPECT_EQ(result->uciHistory.size(), plies);
  EXPECT_EQ(result->epdHistory.size(), plies);
  ASSERT_EQ(result->fenHistory.size(), plies);
  for (std::size_t ply = 0; ply < plies; ++ply) {
    // Each EPD entry must be toEpd of the FEN at the same ply; the message numbers plies from 1,
    // as the replay's own errors do.
    EXPECT_EQ(result->epdHistory[ply], toEpd(result->fenHistory[ply])) << "ply " << ply + 1;
  }
  if (!c.fen.empty()) {
    EXPECT_EQ(result->fen, c.fen);
  }
  if (!c.san.empty()) {
    EXPECT_EQ(result->sanHistory, c.san);
  }
  if (!c.lastUci.empty()) {
    EXPECT_EQ(result->uciHistory.back(), c.lastUci);
  }
  if (!c.lastEpd.empty()) {
    EXPECT_EQ(result->epdHistory.back(), c.lastEpd);
  }
  // Guarded because back() on an empty history is undefined, which a plyIndex of -1 produces.
  if (plies > 0) {
    EXPECT_EQ(result->epdHistory.back(), toEpd(result->fen));
    EXPECT_EQ(result->fenHistory.back(), result->fen);
  }
}

// White's e-pawn captures from d5 to c6 to b7 and then takes the rook on a8 with a queen
// promotion, the move at ply index 8.
const Moves kPromotionLine = {"e4", "d5", "exd5", "c6", "dxc6", "Nf6", "cxb7", "Nbd7", "bxa8=Q"};

// Failures name plies from 1 while plyIndex counts from 0, so a bad second move is "at ply 2". A
// long text is quoted to 32 bytes with an ellipsis; with 31 x's before two knight symbols, the
// quote stops after the x's rather than splitting a symbol's bytes. The EPD names an en passant
// square only when a capture onto it is legal: after e4 alone it shows "-", while after e5 and d5
// it shows d6.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, ReplayTest,
    testing::Values(
        ReplayCase{.name = "NothingPlayedOfAnEmptyLine",
                   .moves = {},
                   .plyIndex = -1,
                   .fen = std::string(kStartFen)},
        ReplayCase{.name = "NothingPlayedOfALine",
                   .moves = {"e4", "e5"},
                   .plyIndex = -1,
                   .fen = std::string(kStartFen)},
        ReplayCase{.name = "IndexEqualToTheLength",
                   .moves = {"e4", "e5"},
                   .plyIndex = 2,
                   .error = "plyIndex 2 out of range for a 2-ply line"},
        ReplayCase{.name = "IndexBelowMinusOne",
                   .moves = {"e4", "e5"},
                   .plyIndex = -2,
                   .error = "plyIndex -2 out of range for a 2-ply line"},
        ReplayCase{.name = "EmptyLineAcceptsOnlyMinusOne",
                   .moves = {},
                   .plyIndex = 0,
                   .error = "plyIndex 0 out of range for a 0-ply line"},
        ReplayCase{
            .name = "IllegalSecondMove",
            .moves = {"e4", "e4"},
            .plyIndex = 1,
            .error = "Illegal move \"e4\" at ply 2: no legal move matches it in this position"},
        ReplayCase{
            .name = "TextThatIsNoMove",
            .moves = {"e4", "castle"},
            .plyIndex = 1,
            .error = "Illegal move \"castle\" at ply 2: not a move in SAN or from-to squares"},
        ReplayCase{.name = "QuotesAShortPrefixOfALongMove",
                   .moves = {std::string(1000, 'e')},
                   .plyIndex = 0,
                   .error = "Illegal move \"" + std::string(32, 'e') +
                            "…\" at ply 1: not a move in SAN or from-to squares"},
        ReplayCase{.name = "CutsNoCharacterInTheQuote",
                   .moves = {"e4", "e5", std::string(31, 'x') + "♞♞"},
                   .plyIndex = 2,
                   .error = "Illegal move \"" + std::string(31, 'x') +
                            "…\" at ply 3: not a move in SAN or from-to squares"},
        ReplayCase{.name = "PawnCaptureWithoutItsFile",
                   .moves = {"e4", "d5", "d5"},
                   .plyIndex = 2,
                   .error = "Illegal move \"d5\" at ply 3: no legal move matches it in this "
                            "position"},
        ReplayCase{.name = "StopsBeforeAnIllegalThirdMove",
                   .moves = {"e4", "e5", "e5"},
                   .plyIndex = 1,
                   .fen = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2",
                   .san = {"e4", "e5"}},
        ReplayCase{.name = "WritesTheCheckMarkThatWasLeftOut",
                   .moves = {"e4", "f5", "Qh5"},
                   .plyIndex = 2,
                   .san = {"e4", "f5", "Qh5+"}},
        ReplayCase{.name = "ReadsLenientForms",
                   .moves = {"e2e4", "e7e5", "Ng1f3", "Nc6", "Bc4", "Nf6", "0-0"},
                   .plyIndex = 6,
                   .san = {"e4", "e5", "Nf3", "Nc6", "Bc4", "Nf6", "O-O"},
                   .lastUci = "e1g1"},
        ReplayCase{.name = "NoEnPassantSquareWithoutACapture",
                   .moves = {"e4"},
                   .plyIndex = 0,
                   .lastUci = "e2e4",
                   .lastEpd = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -"},
        ReplayCase{.name = "EnPassantSquareForALegalCapture",
                   .moves = {"e4", "a6", "e5", "d5"},
                   .plyIndex = 3,
                   .lastUci = "d7d5",
                   .lastEpd = "rnbqkbnr/1pp1pppp/p7/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6"},
        ReplayCase{.name = "PromotionGivesFiveCharacterUci",
                   .moves = kPromotionLine,
                   .plyIndex = 8,
                   .lastUci = "b7a8q"}),
    [](const testing::TestParamInfo<ReplayCase>& row) { return row.param.name; });

}  // namespace
}  // namespace vevuru::chess
