/*
 * Tests reading the shipped book file and ranking its names. The checks cover the line count and
 * id order, agreement of the move, ply and key counts of each line, one copy of each distinct
 * position key, errors on files that are no book, and the collation order of names, with equal
 * names sharing a rank.
 */
#include "test_support/book_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lines.hpp"
#include "test_support/name_order.hpp"

namespace vevuru::book {
namespace {

using test_support::BookFileError;
using test_support::rankNames;
using test_support::readBookFile;

TEST(BookFileTest, ReadsEveryLineInIdOrderWithItsPositionKeys) {
  const BookLines book = readBookFile(VEVURU_OPENINGS_DB);
  const std::vector<OpeningLine>& lines = book.lines;
  ASSERT_EQ(lines.size(), 3709u);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const OpeningLine& line = lines[k];
    // Ids run from 1 with no gaps, so each line's index is its id minus one.
    ASSERT_EQ(line.id, static_cast<int>(k + 1));
    ASSERT_EQ(line.uci.size(), static_cast<std::size_t>(line.plyCount)) << line.id;
    ASSERT_EQ(line.san.size(), line.uci.size()) << line.id;
    ASSERT_EQ(line.epdPerPly.size(), line.uci.size()) << line.id;
    // A variation is present exactly when the name differs from the family.
    ASSERT_EQ(line.variation.has_value(), line.name != line.family) << line.id;
  }
  const auto longest = std::find_if(lines.begin(), lines.end(), [](const OpeningLine& line) {
    return line.name == "Ruy Lopez: Marshall Attack, Main Line, Spassky Variation";
  });
  ASSERT_NE(longest, lines.end());
  EXPECT_EQ(longest->plyCount, 36);
  EXPECT_EQ(longest->san.size(), 36u);
  EXPECT_EQ(longest->epdPerPly.size(), 36u);
  // Keys begin at ply 1, the position after the first move, and carry no move counters.
  EXPECT_EQ(lines[0].epdPerPly[0], "rnbqkbnr/pppppppp/8/8/8/7N/PPPPPPPP/RNBQKB1R b KQkq -");
}

TEST(BookFileTest, HoldsEachPositionKeyOnceForEveryLineThatReachesIt) {
  const BookLines book = readBookFile(VEVURU_OPENINGS_DB);
  std::set<std::string_view> keys;
  // Counting data pointers alongside texts shows whether equal texts are shared or copied.
  std::set<const char*> copies;
  for (const OpeningLine& line : book.lines) {
    for (std::string_view key : line.epdPerPly) {
      keys.insert(key);
      copies.insert(key.data());
    }
  }
  EXPECT_EQ(keys.size(), 7639u);
  // As many pointers as texts means each distinct key is held in one copy only.
  EXPECT_EQ(copies.size(), keys.size());
}

TEST(BookFileTest, FailsOnAFileThatIsNoBook) {
  // A missing path and a file without the book's tables must both throw rather than give an empty
  // book.
  EXPECT_THROW(readBookFile("/nonexistent/openings.db"), BookFileError);
  EXPECT_THROW(readBookFile("/dev/null"), BookFileError);
}

int rankOf(const std::vector<OpeningLine>& lines, const std::string& name) {
  for (const OpeningLine& line : lines) {
    if (line.name == name) return line.nameRank;
  }
  // -1 means no line has that name; with repeated names the first line's rank is returned.
  return -1;
}

// The page's Intl.Collator('en') orders these the same way (see page/book/collation.test.ts).
TEST(NameOrderTest, RanksInEnglishCollationWithEqualNamesSharingARank) {
  std::vector<OpeningLine> lines;
  for (const char* name : {"b", "Grünfeld", "A", "a", "Grunfeld", "B", "a", "Ab", "a b"}) {
    lines.push_back(testing::fixtureLine(1, name, std::nullopt, {}));
  }
  rankNames(lines);
  // Under this collation lower case comes before upper, "a b" before "Ab", and the plain letter
  // before its accented form.
  const std::vector<std::string> order = {"a", "A", "a b", "Ab", "b", "B", "Grunfeld", "Grünfeld"};
  for (std::size_t k = 0; k < order.size(); ++k) {
    EXPECT_EQ(rankOf(lines, order[k]), static_cast<int>(k)) << order[k];
  }
  // Indices 3 and 6 are the two "a" lines.
  EXPECT_EQ(lines[3].nameRank, lines[6].nameRank);
}

TEST(NameOrderTest, RanksTheRealBook) {
  BookLines book = readBookFile(VEVURU_OPENINGS_DB);
  rankNames(book.lines);
  const std::vector<OpeningLine>& lines = book.lines;
  EXPECT_LT(rankOf(lines, "Amar Opening"), rankOf(lines, "Zukertort Opening"));
  for (const OpeningLine& line : lines) {
    // Every Sicilian Defense line must share the rank of the first one found.
    if (line.name == "Sicilian Defense") {
      EXPECT_EQ(line.nameRank, rankOf(lines, "Sicilian Defense"));
    }
  }
}

}  // namespace
}  // namespace vevuru::book
