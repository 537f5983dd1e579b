// The tests link the engine with its precondition checks kept: a call that breaks one stops the
// program at once and names the broken condition, instead of reading or writing what it must not.
#include <gtest/gtest.h>

#include <cstddef>

#include "chess/move.hpp"
#include "chess/play.hpp"
#include "chess/position.hpp"
#include "chess/result.hpp"

namespace vevuru::chess {
namespace {

struct BrokenPrecondition {
  const char* name;
  void (*call)();
  // What the failed assertion names.
  const char* condition;
};

void PrintTo(const BrokenPrecondition& broken, std::ostream* out) { *out << broken.name; }

// A legal move of the start position, and one that no piece can make there.
constexpr Move kE2E4{E2, E4, {}};
constexpr Move kE2E5{E2, E5, {}};

class PreconditionDeathTest : public testing::TestWithParam<BrokenPrecondition> {};

TEST_P(PreconditionDeathTest, StopsTheProgram) {
  const BrokenPrecondition& broken = GetParam();
  EXPECT_DEATH(broken.call(), broken.condition);
}

INSTANTIATE_TEST_SUITE_P(
    EngineCalls, PreconditionDeathTest,
    testing::Values(BrokenPrecondition{"ValueOfAFailure",
                                       [] {
                                         const Result<int, int> failed = fail(1);
                                         (void)failed.value();
                                       },
                                       "Assertion `ok\\(\\)' failed"},
                    BrokenPrecondition{"ErrorOfAValue",
                                       [] {
                                         const Result<int, int> value = 1;
                                         (void)value.error();
                                       },
                                       "Assertion `!ok\\(\\)' failed"},
                    BrokenPrecondition{"MoveListPastItsCapacity",
                                       [] {
                                         MoveList moves;
                                         for (std::size_t k = 0; k <= MoveList::kCapacity; ++k) {
                                           moves.push(kE2E4);
                                         }
                                       },
                                       "Assertion `size_ < kCapacity' failed"},
                    BrokenPrecondition{"MoveListPastItsSize",
                                       [] {
                                         MoveList moves;
                                         moves.push(kE2E4);
                                         (void)moves[1];
                                       },
                                       "Assertion `index < size_' failed"},
                    BrokenPrecondition{"PositionAfterAnIllegalMove",
                                       [] { (void)Position().after(kE2E5); },
                                       "Assertion `legalMoves\\(\\).contains\\(move\\)' failed"},
                    BrokenPrecondition{"PlayAnIllegalMove", [] { (void)play(Position(), kE2E5); },
                                       "Assertion `legal.contains\\(move\\)' failed"}),
    [](const testing::TestParamInfo<BrokenPrecondition>& row) { return row.param.name; });

TEST(PlayTest, PlaysALegalMove) {
  const PlayedMove played = play(Position(), kE2E4);
  EXPECT_EQ(played.san, "e4");
  EXPECT_EQ(played.after.fen(), Position().after(kE2E4).fen());
}

}  // namespace
}  // namespace vevuru::chess
