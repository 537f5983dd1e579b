/*
 * Tests the book index built from lines. It covers the move-prefix check and the trie of UCI
 * moves, with its pass counts, ending lines and last-written SAN. It also covers the walk that
 * stops at the first move the trie lacks, family roots, and the position-key index, which matches
 * keys by text. Last come the figures of the shipped book and the representative of every node.
 * Fixture cases come from fixtureLine and fixtureBook, the shipped book from realBook.
 */
#include "book/book_index.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lines.hpp"
#include "test_support/played_input.hpp"

namespace vevuru::book {
namespace {

using testing::fixtureBook;
using testing::fixtureLine;
using testing::realBook;
using Moves = std::vector<std::string_view>;

// Turns the line pointers that collectLines gives into ids, so expectations compare plain numbers
// in order.
std::vector<int> idsOf(std::span<const OpeningLine* const> lines) {
  std::vector<int> ids;
  for (const OpeningLine* line : lines) ids.push_back(line->id);
  return ids;
}

TEST(IsPrefixTest, ComparesTheFirstElements) {
  struct Case {
    Moves a, b;
    bool prefix;
  };
  // Empty is a prefix of anything, a list is a prefix of itself, and a longer list is never a
  // prefix of a shorter one.
  const Case cases[] = {
      {{}, {}, true},
      {{}, {"e2e4"}, true},
      {{"e2e4"}, {"e2e4", "e7e5"}, true},
      {{"e2e4", "e7e5"}, {"e2e4", "e7e5"}, true},
      {{"e2e4", "e7e5"}, {"e2e4"}, false},
      {{"d2d4"}, {"e2e4", "e7e5"}, false},
  };
  for (const Case& c : cases) {
    // Only the sizes are printed on failure, enough to tell the cases apart.
    EXPECT_EQ(isPrefix(c.a, c.b), c.prefix) << c.a.size() << " " << c.b.size();
  }
}

TEST(BookIndexTest, CollectsLinesInExplicitStackOrder) {
  const BookIndex index = fixtureBook({
      fixtureLine(1, "A", std::nullopt, {"e2e4"}),
      fixtureLine(2, "A", "x", {"e2e4", "e7e5"}),
      fixtureLine(3, "B", std::nullopt, {"d2d4"}),
      fixtureLine(4, "A", "y", {"e2e4", "c7c5"}),
  });
  // The root's children are e2e4, d2d4 (creation order); the one created last is taken first.
  EXPECT_EQ(idsOf(index.collectLines(index.root())), (std::vector<int>{3, 1, 4, 2}));
  const TrieWalk e4 = walkTrie(index.root(), Moves{"e2e4"});
  EXPECT_EQ(idsOf(index.collectLines(*e4.node)), (std::vector<int>{1, 4, 2}));
}

TEST(BookIndexTest, CountsLinesThroughEachNodeAndKeepsTheLastSan) {
  OpeningLine renamed = fixtureLine(2, "A", "x", {"e2e4", "e7e5"});
  renamed.san = {"P-K4", "e5"};
  const BookIndex index = fixtureBook({fixtureLine(1, "A", std::nullopt, {"e2e4"}), renamed});
  EXPECT_EQ(index.root().passCount, 2);
  const TrieEdge* e4 = index.root().child("e2e4");
  ASSERT_NE(e4, nullptr);
  EXPECT_EQ(e4->san, "P-K4");  // every insertion writes the SAN
  EXPECT_EQ(e4->node->passCount, 2);
  EXPECT_EQ(idsOf(e4->node->endingLines), (std::vector<int>{1}));
  EXPECT_EQ(e4->node->child("e7e5")->node->passCount, 1);
  // Two nodes below the root: e2e4 and e7e5.
  EXPECT_EQ(index.nodeCountBesidesRoot(), 2u);
}

TEST(BookIndexTest, WalksUntilTheFirstMoveWithoutChild) {
  const BookIndex index = fixtureBook({fixtureLine(1, "A", std::nullopt, {"e2e4", "e7e5"})});
  // The node has no d7d5 child, so the walk stops at depth 1 and never tries the later e7e5.
  const TrieWalk walk = walkTrie(index.root(), Moves{"e2e4", "d7d5", "e7e5"});
  EXPECT_EQ(walk.depth, 1);
  EXPECT_EQ(walk.node, index.root().child("e2e4")->node);
  // An empty walk stays at the root.
  EXPECT_EQ(walkTrie(index.root(), Moves{}).node, &index.root());
}

TEST(BookIndexTest, FamilyRootIsTheShortestFamilyLevelLineWithTheSmallerId) {
  const BookIndex index = fixtureBook({
      fixtureLine(1, "A", std::nullopt, {"e2e4", "e7e5", "g1f3"}),
      fixtureLine(2, "A", std::nullopt, {"e2e4", "c7c5"}),
      fixtureLine(3, "A", std::nullopt, {"e2e4", "e7e6"}),
      fixtureLine(4, "A", "x", {"e2e4"}),
      fixtureLine(5, "V", "only variations", {"d2d4"}),
  });
  ASSERT_NE(index.byFamilyRoot("A"), nullptr);
  EXPECT_EQ(index.byFamilyRoot("A")->id, 2);
  EXPECT_EQ(index.byFamilyRoot("V"), nullptr);
}

TEST(BookIndexTest, IndexesPositionKeysInLoadOrderAndPlyOrder) {
  OpeningLine a = fixtureLine(1, "A", std::nullopt, {"e2e4", "e7e5"});
  OpeningLine b = fixtureLine(2, "B", std::nullopt, {"d2d4", "d7d5", "c2c4"});
  a.epdPerPly = {"k1", "shared"};
  b.epdPerPly = {"k2", "k3", "shared"};
  // A line without keys adds nothing to the index.
  OpeningLine keyless = fixtureLine(3, "C", std::nullopt, {"c2c4"});
  keyless.epdPerPly.clear();
  const BookIndex index = fixtureBook({a, b, keyless});
  const auto shared = index.epdIndex("shared");
  ASSERT_EQ(shared.size(), 2u);
  EXPECT_EQ(shared[0].line->id, 1);
  EXPECT_EQ(shared[0].ply, 2);
  EXPECT_EQ(shared[1].line->id, 2);
  EXPECT_EQ(shared[1].ply, 3);
  // Four distinct keys: k1, k2, k3 and shared.
  EXPECT_EQ(index.epdKeyCount(), 4u);
  // Lookups go by key text, so a move string finds nothing.
  EXPECT_TRUE(index.epdIndex("c2c4").empty());
}

TEST(BookIndexTest, TellsPositionKeysApartByTextWhateverCopyTheyView) {
  // Lines view one copy of a key, a second copy of the same text, and the first bytes of a copy,
  // which start where that copy does.
  const std::string copy = "shared key";
  const std::string secondCopy = copy;
  const std::string_view key = copy;
  OpeningLine a = fixtureLine(1, "A", std::nullopt, {"e2e4", "e7e5"});
  OpeningLine b = fixtureLine(2, "B", std::nullopt, {"d2d4", "d7d5"});
  // The six-byte prefix starts at the same pointer as the full key, so only the text length tells
  // them apart.
  a.epdPerPly = {key, key.substr(0, 6)};
  b.epdPerPly = {secondCopy, key};
  const BookIndex index = fixtureBook({a, b});
  // Two keys: "shared key", reached from three places, and "shared", from one.
  EXPECT_EQ(index.epdKeyCount(), 2u);
  const auto shared = index.epdIndex("shared key");
  ASSERT_EQ(shared.size(), 3u);
  // Entries come in load order, then in ply order.
  EXPECT_EQ(std::make_pair(shared[0].line->id, shared[0].ply), std::make_pair(1, 1));
  EXPECT_EQ(std::make_pair(shared[1].line->id, shared[1].ply), std::make_pair(2, 1));
  EXPECT_EQ(std::make_pair(shared[2].line->id, shared[2].ply), std::make_pair(2, 2));
  // The full key's entries do not include the prefix, and the prefix does not match the full key.
  const auto prefix = index.epdIndex("shared");
  ASSERT_EQ(prefix.size(), 1u);
  EXPECT_EQ(prefix[0].line->id, 1);
  EXPECT_EQ(prefix[0].ply, 2);
}

// The figures of the shipped book.
TEST(RealBookIndexTest, HasTheShippedShape) {
  const BookIndex& book = realBook();
  EXPECT_EQ(book.lines().size(), 3709u);
  // Every line passes the root.
  EXPECT_EQ(book.root().passCount, 3709);
  EXPECT_EQ(book.nodeCountBesidesRoot(), 8395u);
  // Twenty is the number of legal first moves from the start position.
  EXPECT_EQ(book.root().children.size(), 20u);
  EXPECT_EQ(book.epdKeyCount(), 7639u);
  // The first child is the first move of line 1, "Amar Opening".
  EXPECT_EQ(book.root().children.front().uci, "g1h3");
  EXPECT_EQ(book.byId(1)->name, "Amar Opening");
  // Ids stop at 3709, so one past the last finds nothing.
  EXPECT_EQ(book.byId(3710), nullptr);
}

TEST(RealBookIndexTest, PassCountsCountTheLinesBeginningWithTheNodesMoves) {
  const BookIndex& book = realBook();
  // Each node's pass count is compared with a brute-force count of the lines whose UCI moves begin
  // with the walked moves.
  for (const Moves& moves : {Moves{"e2e4"}, Moves{"e2e4", "c7c5"}, Moves{"d2d4", "g8f6", "c2c4"}}) {
    const TrieWalk walk = walkTrie(book.root(), moves);
    // The walk must reach full depth, or the node compared would be a shallower one.
    ASSERT_EQ(walk.depth, static_cast<int>(moves.size()));
    int beginning = 0;
    // isPrefix gives a bool, added as 0 or 1.
    for (const OpeningLine& line : book.lines()) beginning += isPrefix(moves, line.uci);
    EXPECT_EQ(walk.node->passCount, beginning) << moves.back();
  }
}

TEST(RealBookIndexTest, WalkStopsWhereTheBookDoes) {
  const BookIndex& book = realBook();
  // No line plays h2h4 after 1.e4 e5, so the walk stops at depth 2, on the node of those two
  // moves.
  const TrieWalk walk = walkTrie(book.root(), Moves{"e2e4", "e7e5", "h2h4"});
  EXPECT_EQ(walk.depth, 2);
  EXPECT_EQ(walk.node, walkTrie(book.root(), Moves{"e2e4", "e7e5"}).node);
}

TEST(RealBookIndexTest, PositionKeysListEveryLineThatReachesThem) {
  const BookIndex& book = realBook();
  const auto afterE4 = book.epdIndex("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
  ASSERT_EQ(afterE4.size(), 2005u);
  EXPECT_EQ(afterE4.front().line->id, 240);
  EXPECT_EQ(afterE4.front().ply, 1);

  // 1.Nf3 Nf6 2.d4 d5 and 1.d4 Nf6 2.Nf3 d5 meet in one position.
  const auto transposed =
      book.epdIndex(*test_support::playedInput({"Nf3", "Nf6", "d4", "d5"}).positionKey);
  // The key comes from replaying the moves, so the test spells out no FEN.
  bool viaKnight = false, viaPawn = false;
  for (const EpdIndexEntry& entry : transposed) {
    viaKnight |= entry.line->uci.front() == "g1f3";
    viaPawn |= entry.line->uci.front() == "d2d4";
  }
  // Knight-first and pawn-first lines both list the key, so the key index joins transpositions
  // that the trie keeps on separate branches.
  EXPECT_TRUE(viaKnight && viaPawn);
}

TEST(RealBookIndexTest, FamilyRoots) {
  const BookIndex& book = realBook();
  ASSERT_NE(book.byFamilyRoot("Sicilian Defense"), nullptr);
  EXPECT_EQ(book.byFamilyRoot("Sicilian Defense")->id, 1162);
  ASSERT_NE(book.byFamilyRoot("Zukertort Opening"), nullptr);
  EXPECT_EQ(book.byFamilyRoot("Zukertort Opening")->id, 192);
  // These families give no root, like family V in the fixture.
  EXPECT_EQ(book.byFamilyRoot("Colle System"), nullptr);
  EXPECT_EQ(book.byFamilyRoot("Torre Attack"), nullptr);
}

// Chosen once at build, each node's representative is the best of the lines it collects: the
// fewest plies, then a main line, then the smaller id.
TEST(RealBookIndexTest, EachNodeRepresentsItsBestCollectedLine) {
  const BookIndex& book = realBook();
  // The order of the comment above: fewer plies, then a main line, then the smaller id.
  auto better = [](const OpeningLine* a, const OpeningLine* b) {
    if (a->plyCount != b->plyCount) return a->plyCount < b->plyCount;
    if (a->isMainLine != b->isMainLine) return a->isMainLine;
    return a->id < b->id;
  };
  // Depth-first over every node, root included; the tree gives each node one parent, so each is
  // visited once.
  std::vector<const MoveTrieNode*> stack{&book.root()};
  std::size_t visited = 0;
  while (!stack.empty()) {
    const MoveTrieNode* node = stack.back();
    stack.pop_back();
    ++visited;
    const auto lines = book.collectLines(*node);
    // Every node collects at least one line, so min_element always has a line to choose.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(node->representative, *std::min_element(lines.begin(), lines.end(), better));
    for (const TrieEdge& edge : node->children) stack.push_back(edge.node);
  }
  // The visit count confirms that the walk reached every node the index counts, plus the root.
  EXPECT_EQ(visited, book.nodeCountBesidesRoot() + 1);
}

}  // namespace
}  // namespace vevuru::book
