#include <gtest/gtest.h>

#include <sstream>

#include "book_builder/data_set.hpp"
#include "chess/play.hpp"

namespace vevuru::book_builder {
namespace {

// The book's moves are compared with played moves as text, so the engine must write every move of
// the data set exactly as the data set does.
TEST(DataSetTest, EngineWritesEverySanOfTheDataSetExactly) {
  const auto rows = readDataSet(VEVURU_OPENINGS_DATA);
  ASSERT_TRUE(rows.ok()) << rows.error().message;
  ASSERT_EQ(rows->size(), 3709u);
  std::size_t moves = 0;
  for (const DataSetRow& row : *rows) {
    chess::Position position;
    std::istringstream tokens(row.pgn);
    for (std::string token; tokens >> token;) {
      if (token.back() == '.') continue;  // a move number
      const auto played = chess::playSan(position, token, chess::SanMode::Strict);
      ASSERT_TRUE(played.ok()) << row.where() << " " << token << ": " << played.error().reason;
      EXPECT_EQ(played->san, token) << row.where();
      position = played->after;
      ++moves;
    }
  }
  EXPECT_EQ(moves, 35733u);
}

}  // namespace
}  // namespace vevuru::book_builder
