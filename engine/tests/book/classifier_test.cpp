/*
 * Checks the opening-book classifier, from its small helpers up to whole positions classified
 * against the shipped book. Specificity ranks, the preference between two candidate lines and the
 * UCI fallback for a line without SAN are pinned on hand-made lines. Each ClassifyCase row passes
 * SAN moves and optional selected ids through playedInput into classifyPosition, then compares
 * every field of the returned BookState, reading line pointers as ids through idOf. The last two
 * tests pin the next moves after a transposition, and rebuild the expected available variations
 * from collectLines to compare them with the runs the state holds.
 */
#include "book/classifier.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "lines.hpp"
#include "test_support/played_input.hpp"

namespace vevuru::book {
namespace {

using test_support::playedInput;
using testing::availableLines;
using testing::fixtureBook;
using testing::fixtureLine;
using testing::realBook;
using Moves = std::vector<std::string>;

// Turns a null line into 0, so each expectation can be written as a plain id where 0 means none.
int idOf(const OpeningLine* line) { return line ? line->id : 0; }

// A named family alone ranks 2, and each comma-separated part of its variation adds one: Najdorf
// Variation is 3, and Najdorf Variation, English Attack is 4. The generic families in these rows
// stay below 2, even Indian Defense with a two-part variation.
TEST(SpecificityRankTest, RanksGenericFamiliesBelowNamedOnes) {
  struct Case {
    const char* family;
    std::optional<std::string> variation;
    int rank;
  };
  const Case cases[] = {
      {"King's Pawn Game", std::nullopt, 0},
      {"Zukertort Opening", "Sicilian Invitation", 1},
      {"Indian Defense", "Knights Variation, Two Knights", 1},
      {"Sicilian Defense", std::nullopt, 2},
      {"Sicilian Defense", "Najdorf Variation", 3},
      {"Sicilian Defense", "Najdorf Variation, English Attack", 4},
  };
  for (const Case& c : cases) {
    // The family and the variation, or "-" when there is none, name the failing row.
    EXPECT_EQ(specificityRank(fixtureLine(1, c.family, c.variation, {"e2e4"})), c.rank)
        << c.family << " " << c.variation.value_or("-");
  }
}

// Each pair is checked in both orders, which shows that every rule decides for one side only.
TEST(PreferLineTest, DecidesByKeyThenVariationThenMainLineThenId) {
  OpeningLine atKey = fixtureLine(9, "F", std::nullopt, {"e2e4"});
  // The line's single ply now has the position key "key", so when the played key is "key" this
  // family-level line is the one that reaches it.
  atKey.epdPerPly = {"key"};
  const OpeningLine variation = fixtureLine(8, "F", "v", {"e2e4"});
  // The comma in "v, w" makes fixtureLine mark this line as a side line, so it loses to the plain
  // variation despite its longer name.
  OpeningLine sideLine = fixtureLine(7, "F", "v, w", {"e2e4"});
  const OpeningLine familyLevel = fixtureLine(6, "F", std::nullopt, {"e2e4"});

  // Reaching the key decides before specificity does, even though the other line has a variation.
  EXPECT_TRUE(preferLine(atKey, variation, "key"));
  EXPECT_FALSE(preferLine(variation, atKey, "key"));
  EXPECT_FALSE(preferLine(atKey, variation, std::nullopt));  // no key: the variation wins
  // Without a key, a line with a variation beats a family-level one.
  EXPECT_TRUE(preferLine(variation, familyLevel, std::nullopt));
  EXPECT_FALSE(preferLine(familyLevel, variation, std::nullopt));
  EXPECT_TRUE(preferLine(variation, sideLine, std::nullopt));  // a main line beats a side line
  EXPECT_FALSE(preferLine(sideLine, variation, std::nullopt));
  // Both are family-level main lines with no key, so id 6 beats id 9.
  EXPECT_TRUE(preferLine(familyLevel, atKey, std::nullopt));  // then the smaller id
  EXPECT_FALSE(preferLine(atKey, familyLevel, std::nullopt));
}

// The line has two UCI moves but only one SAN, so the move after e2e4 has no SAN text and is
// expected to be labelled by its UCI "e7e5".
TEST(NextBookMovesTest, FallsBackToTheUciWithoutSan) {
  OpeningLine sanless = fixtureLine(1, "A", std::nullopt, {"e2e4", "e7e5"});
  sanless.san = {"e4"};
  const BookIndex index = fixtureBook({sanless});
  // walkTrie follows UCI moves from the root; the node is dereferenced without a check because
  // e2e4 is the fixture's first ply.
  const auto e4 = walkTrie(index.root(), std::vector<std::string_view>{"e2e4"});
  const auto moves = nextBookMovesAt(*e4.node);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].san, "e7e5");
  // With one line in the fixture, the representative of its only continuation is that line, id 1.
  EXPECT_EQ(idOf(moves[0].representative), 1);
}

// One row per situation of the shipped book. Ids 0 stand for none.
struct ExpectedMove {
  std::string san;
  int lineCount;
  int representative = 0;  // 0: not checked
};

// One row of the table: the played SAN moves and optional selected ids as input, then the expected
// BookState with lines written as ids and empty optional plies as 0. Fields left out keep defaults
// that expect no classification, no lock and a position still on the book.
struct ClassifyCase {
  const char* name;
  Moves moves{};
  // Ids the book does not know leave the result as if nothing were selected, as in
  // UnknownSelectedIdsAreIgnored.
  std::optional<int> openingId{};
  std::optional<int> variationId{};
  // Drops the input's position key, so only the move walk can find the position.
  bool withoutPositionKey = false;
  int classification = 0;
  // A single first move leaves it false in KingsPawnIsGenericSoNotLocked, while e4 c5 sets it.
  bool locked = false;
  int activeOpening = 0;
  int activeVariation = 0;
  int lastBookOpening = 0;
  int lastBookVariation = 0;
  bool offBook = false;
  // The ply where the played moves first leave the trie. LeavingTheBookAfterATransposition and
  // NoTranspositionWithoutAPositionKey both expect 3, the ply of d4, although
  // TranspositionIntoTheBook classifies the position after four plies by its key.
  int offBookAtPly = 0;
  int lastBookPly = 0;  // 0: no last book ply
  // SelectedOpeningFinished shows this can be true while twenty next moves still follow.
  bool completed = false;
  std::vector<ExpectedMove> firstNextMoves{};  // the first next book moves, in order
  int nextMoveCount = -1;                      // -1: not checked
  int availableCount = -1;
};

// Lets gtest print a row by its name rather than by its bytes.
std::ostream& operator<<(std::ostream& out, const ClassifyCase& c) { return out << c.name; }

class ClassifyRealBookTest : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(ClassifyRealBookTest, Classifies) {
  const ClassifyCase& c = GetParam();
  // realBook is read and indexed once, and every row shares it.
  const BookIndex& book = realBook();
  ClassificationInput input = playedInput(c.moves, c.openingId, c.variationId);
  // Reset after playedInput has built the input, so the row's moves are unchanged and only the key
  // is missing.
  if (c.withoutPositionKey) input.positionKey.reset();
  const BookState state = classifyPosition(input, book);

  EXPECT_EQ(idOf(state.currentClassification), c.classification);
  EXPECT_EQ(state.isActiveOpeningLocked, c.locked);
  EXPECT_EQ(idOf(state.activeOpening), c.activeOpening);
  EXPECT_EQ(idOf(state.activeVariation), c.activeVariation);
  EXPECT_EQ(idOf(state.lastBookOpening), c.lastBookOpening);
  EXPECT_EQ(idOf(state.lastBookVariation), c.lastBookVariation);
  EXPECT_EQ(state.isOffBook, c.offBook);
  // Empty optional plies read as 0, matching the rows' default.
  EXPECT_EQ(state.offBookAtPly.value_or(0), c.offBookAtPly);
  EXPECT_EQ(state.lastBookPly.value_or(0), c.lastBookPly);
  EXPECT_EQ(state.isBookCompleted, c.completed);

  // ASSERT rather than EXPECT, so the loop below cannot index past the state's moves. A row lists
  // only the first moves, so more may follow.
  ASSERT_GE(state.nextBookMoves.size(), c.firstNextMoves.size());
  for (std::size_t k = 0; k < c.firstNextMoves.size(); ++k) {
    const ExpectedMove& expected = c.firstNextMoves[k];
    const NextBookMove& move = state.nextBookMoves[k];
    EXPECT_EQ(move.san, expected.san) << "next move " << k;
    EXPECT_EQ(move.lineCount, expected.lineCount) << move.san;
    // A representative of 0 in a row skips this check.
    if (expected.representative) {
      EXPECT_EQ(idOf(move.representative), expected.representative) << move.san;
    }
  }
  if (c.nextMoveCount >= 0) {
    EXPECT_EQ(static_cast<int>(state.nextBookMoves.size()), c.nextMoveCount);
  }
  // availableLines also checks, with its own EXPECTs, that the runs are non-empty and strictly
  // ascending.
  if (c.availableCount >= 0) {
    EXPECT_EQ(static_cast<int>(availableLines(state, book).size()), c.availableCount);
  }
  // This holds for every row: a state that is off the book offers no variations and no next moves.
  if (state.isOffBook) {
    EXPECT_TRUE(state.availableVariations.empty());
    EXPECT_TRUE(state.nextBookMoves.empty());
  }
}

const Moves kNajdorf = {"e4", "c5", "Nf3", "d6", "d4", "cxd4", "Nxd4", "Nf6", "Nc3", "a6"};
// "Anderssen's Opening: Polish Gambit", 1.a3 a5 2.b4.
constexpr int kPolishGambit = 6;

// Copies kNajdorf and appends one ply, for the rows that go past it.
Moves najdorfWith(const std::string& move) {
  Moves moves = kNajdorf;
  moves.push_back(move);
  return moves;
}

// Rows cover these cases: a single generic first move classifies without locking. A named reply
// locks, and a deeper family-level line then classifies while the locked root stays the active
// opening. Leaving the book clears the classification, with the last book ply one before the
// off-book ply. A transposition classifies by key without locking. A selection stays active until
// a deeper line overtakes it or the moves leave it. Selected ids that are unknown or reached only
// by transposition are ignored. Each row's name becomes its test name, so names must be unique
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    ShippedBook, ClassifyRealBookTest,
    ::testing::Values(ClassifyCase{.name = "StartPosition",
                                   .firstNextMoves = {{"e4", 2005, 805},
                                                      {"d4", 1230},
                                                      {"c4", 181},
                                                      {"Nf3", 105},
                                                      {"Nc3", 29},
                                                      {"f4", 27}},
                                   .nextMoveCount = 20,
                                   .availableCount = 3487},
                      ClassifyCase{.name = "KingsPawnIsGenericSoNotLocked",
                                   .moves = {"e4"},
                                   .classification = 805,
                                   .lastBookOpening = 805,
                                   .lastBookPly = 1},
                      ClassifyCase{.name = "SicilianLocks",
                                   .moves = {"e4", "c5"},
                                   .classification = 1162,
                                   .locked = true,
                                   .activeOpening = 1162,
                                   .lastBookOpening = 1162,
                                   .lastBookPly = 2,
                                   .firstNextMoves = {{"Nf3", 296}}},
                      ClassifyCase{.name = "DeeperFamilyLevelLineKeepsTheFamilyRoot",
                                   .moves = {"e4", "c5", "Nf3"},
                                   .classification = 1264,
                                   .locked = true,
                                   .activeOpening = 1162,
                                   .lastBookOpening = 1162,
                                   .lastBookPly = 3},
                      ClassifyCase{.name = "LeavingTheBook",
                                   .moves = {"e4", "e5", "h4"},
                                   .lastBookOpening = 805,
                                   .offBook = true,
                                   .offBookAtPly = 3,
                                   .lastBookPly = 2,
                                   .nextMoveCount = 0,
                                   .availableCount = 0},
                      ClassifyCase{.name = "TranspositionIntoTheBook",
                                   .moves = {"Nf3", "Nf6", "d4", "d5"},
                                   .classification = 591,
                                   .lastBookOpening = 560,
                                   .lastBookVariation = 591,
                                   .lastBookPly = 4,
                                   .nextMoveCount = 2},
                      ClassifyCase{.name = "SelectedVariationOnItsWay",
                                   .moves = {"e4", "c5"},
                                   .openingId = 1162,
                                   .variationId = 1522,
                                   .classification = 1522,
                                   .locked = true,
                                   .activeOpening = 1162,
                                   .activeVariation = 1522,
                                   .lastBookOpening = 1162,
                                   .lastBookVariation = 1522,
                                   .lastBookPly = 2},
                      ClassifyCase{.name = "SelectedVariationPlayedToItsEnd",
                                   .moves = kNajdorf,
                                   .openingId = 1162,
                                   .variationId = 1522,
                                   .classification = 1522,
                                   .locked = true,
                                   .activeOpening = 1162,
                                   .activeVariation = 1522,
                                   .lastBookOpening = 1162,
                                   .lastBookVariation = 1522,
                                   .lastBookPly = 10,
                                   .completed = true,
                                   .nextMoveCount = 9},
                      ClassifyCase{.name = "DeeperLineTakesOverPastTheSelectedVariation",
                                   .moves = najdorfWith("Bg5"),
                                   .openingId = 1162,
                                   .variationId = 1522,
                                   .classification = 1538,
                                   .locked = true,
                                   .activeOpening = 1162,
                                   .activeVariation = 1538,
                                   .lastBookOpening = 1162,
                                   .lastBookVariation = 1538,
                                   .lastBookPly = 11},
                      ClassifyCase{.name = "SelectionThatTheMovesLeft",
                                   .moves = {"e4", "e5"},
                                   .openingId = 1162,
                                   .variationId = 1522,
                                   .classification = 1768,
                                   .lastBookOpening = 805,
                                   .lastBookPly = 2},
                      ClassifyCase{.name = "SelectionWithoutMoves",
                                   .openingId = 1162,
                                   .variationId = 1522,
                                   .classification = 1522,
                                   .locked = true,
                                   .activeOpening = 1162,
                                   .activeVariation = 1522,
                                   .lastBookOpening = 1162,
                                   .lastBookVariation = 1522,
                                   .nextMoveCount = 20},
                      ClassifyCase{.name = "SelectedOpeningFinished",
                                   .moves = {"e4", "c5"},
                                   .openingId = 1162,
                                   .classification = 1162,
                                   .locked = true,
                                   .activeOpening = 1162,
                                   .lastBookOpening = 1162,
                                   .lastBookPly = 2,
                                   .completed = true,
                                   .nextMoveCount = 20},
                      ClassifyCase{.name = "SelectedOpeningOvertaken",
                                   .moves = {"e4", "c5", "Nf3"},
                                   .openingId = 1162,
                                   .classification = 1264,
                                   .locked = true,
                                   .activeOpening = 1162,
                                   .lastBookOpening = 1162,
                                   .lastBookPly = 3},
                      ClassifyCase{.name = "NothingFollowsInTheBook",
                                   .moves = {"a3", "a5", "b4"},
                                   .classification = kPolishGambit,
                                   .locked = true,
                                   .activeOpening = 5,
                                   .activeVariation = kPolishGambit,
                                   .lastBookOpening = 5,
                                   .lastBookVariation = kPolishGambit,
                                   .lastBookPly = 3,
                                   .completed = true,
                                   .nextMoveCount = 0},
                      ClassifyCase{.name = "SelectedVariationByTranspositionDoesNotCount",
                                   .moves = {"Nf3", "Nf6", "d4", "d5"},
                                   .variationId = 2878,
                                   .classification = 591,
                                   .lastBookOpening = 560,
                                   .lastBookVariation = 591,
                                   .lastBookPly = 4},
                      ClassifyCase{.name = "LeavingTheBookAfterATransposition",
                                   .moves = {"Nf3", "Nf6", "d4", "d5", "h4"},
                                   .lastBookOpening = 192,
                                   .offBook = true,
                                   .offBookAtPly = 3,
                                   .lastBookPly = 2},
                      ClassifyCase{.name = "NoTranspositionWithoutAPositionKey",
                                   .moves = {"Nf3", "Nf6", "d4", "d5"},
                                   .withoutPositionKey = true,
                                   .lastBookOpening = 192,
                                   .offBook = true,
                                   .offBookAtPly = 3,
                                   .lastBookPly = 2},
                      ClassifyCase{.name = "UnknownSelectedIdsAreIgnored",
                                   .moves = {"e4"},
                                   .openingId = 99999,
                                   .variationId = -1,
                                   .classification = 805,
                                   .lastBookOpening = 805,
                                   .lastBookPly = 1}),
    [](const ::testing::TestParamInfo<ClassifyCase>& row) { return std::string(row.param.name); });

// Only two next moves follow the transposed position, Bf4 and then c4, which matches the
// nextMoveCount of 2 in TranspositionIntoTheBook.
TEST(ClassifyRealBookTest, TranspositionTakesTheFirstEntryAtThePlayedPly) {
  const BookState state = classifyPosition(playedInput({"Nf3", "Nf6", "d4", "d5"}), realBook());
  std::vector<std::string> next;
  for (const NextBookMove& move : state.nextBookMoves) next.emplace_back(move.san);
  EXPECT_EQ(next, (Moves{"Bf4", "c4"}));
}

// The variations further on are the node's collected lines that have a variation and go beyond
// it, in a stable sort by plies and name over the collection order.
TEST(ClassifyRealBookTest, AvailableVariationsAreTheCollectedLinesStablySorted) {
  const BookIndex& book = realBook();
  // The start position, one ply, two plies and kNajdorf; at ten plies, the depth check drops lines
  // that end exactly there.
  for (const Moves& san : {Moves{}, Moves{"e4"}, Moves{"d4", "Nf6"}, kNajdorf}) {
    const ClassificationInput input = playedInput(san);
    const TrieWalk walk = walkTrie(book.root(), input.uciHistory);
    std::vector<const OpeningLine*> expected;
    for (const OpeningLine* line : book.collectLines(*walk.node)) {
      // Only lines with a variation that end beyond the walked depth count as further on.
      if (line->variation && line->plyCount > walk.depth) expected.push_back(line);
    }
    // Ties keep the collectLines order, so the equality below also checks that the index breaks
    // ties the same way.
    std::stable_sort(expected.begin(), expected.end(), byPlyThenName);
    // The ply count in the message tells which sequence failed.
    EXPECT_EQ(availableLines(classifyPosition(input, book), book), expected) << san.size();
  }
}

}  // namespace
}  // namespace vevuru::book
