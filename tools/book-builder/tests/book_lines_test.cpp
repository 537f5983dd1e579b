// Ids and parents on a small data set, where each rule can be seen at work.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "book_builder/book_lines.hpp"

namespace vevuru::book_builder {
namespace {

TEST(BuildLinesTest, NumbersByEcoThenCodePointNameAndLinksTheNearestNamedAncestor) {
  std::vector<DataSetRow> rows;
  for (const auto& [eco, name, pgn] : std::vector<std::array<const char*, 3>>{
           {"A01", "Fam: A, B, C", "1. a3"},
           {"A01", "Fam", "1. a4"},
           {"A00", "Zed", "1. b3"},
           {"A00", "\xC3\x89lan", "1. b4"},  // "Élan": code points put it after every ASCII letter
           {"A00", "alpha", "1. c3"},
           {"A01", "Fam: A", "1. c4"},
           {"A01", "Fam: A, B", "1. f3"},
           {"A01", "Fam: D, E", "1. d3"},
           {"A01", "Fam", "1. d4"},
           {"A01", "Solo: X", "1. e3"},
           {"A00", "Zed", "1. e4"},
       }) {
    rows.push_back({"a.tsv", static_cast<int>(rows.size()) + 2, eco, name, pgn});
  }
  const auto lines = buildLines(rows);
  ASSERT_TRUE(lines.ok()) << lines.error().message;

  struct Expected {
    const char* name;
    const char* uci;
    std::optional<int> parentId;
  };
  const Expected expected[] = {
      // Equal ECO code and name keep the data set's order.
      {"Zed", "b2b3", std::nullopt},
      {"Zed", "e2e4", std::nullopt},
      {"alpha", "c2c3", std::nullopt},
      {"\xC3\x89lan", "b2b4", std::nullopt},
      {"Fam", "a2a4", std::nullopt},
      {"Fam", "d2d4", std::nullopt},
      // Without an intermediate name the family is the parent, through its row with the largest id.
      {"Fam: A", "c2c4", 6},
      // The longest shorter path that names a row.
      {"Fam: A, B", "f2f3", 7},
      {"Fam: A, B, C", "a2a3", 8},
      // "Fam: D" names no row.
      {"Fam: D, E", "d2d3", 6},
      // No row bears the family's name.
      {"Solo: X", "e2e3", std::nullopt},
  };
  ASSERT_EQ(lines->size(), std::size(expected));
  for (std::size_t k = 0; k < lines->size(); ++k) {
    const BookLine& line = (*lines)[k];
    EXPECT_EQ(line.id, static_cast<int>(k + 1));
    EXPECT_EQ(line.name, expected[k].name) << line.id;
    EXPECT_EQ(joinMoves(line.uci), expected[k].uci) << line.id;
    EXPECT_EQ(line.parentId, expected[k].parentId) << line.id;
  }
}

}  // namespace
}  // namespace vevuru::book_builder
