// The connection keeps each statement it prepared and lends it to one user at a time: a second
// user while it is out is refused, whatever state the first left it in, and a statement given
// back starts its next use afresh.
#include <gtest/gtest.h>

#include <stdexcept>

#include "account/database.hpp"
#include "temp_dir.hpp"

namespace vevuru::account::testing {
namespace {

constexpr std::string_view kSelect = "SELECT value FROM items WHERE value >= ?1 ORDER BY value";

class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.execute("CREATE TABLE items (value INTEGER)");
    for (const std::int64_t value : {1, 2, 3}) {
      db_.prepare("INSERT INTO items (value) VALUES (?1)").bind(value).run();
    }
  }

  TempDir dir_;
  Database db_{dir_.path() / "test.db"};
};

TEST_F(DatabaseTest, AStatementStillOutIsNotLentAgain) {
  struct Case {
    const char* state;
    int steps;  // how far the first user went: 0 bound only, 1 on a row, 4 past the last row
  };
  for (const auto& [state, steps] : {Case{"bound", 0}, Case{"on a row", 1}, Case{"done", 4}}) {
    auto first = db_.prepare(kSelect).bind(std::int64_t{1});
    for (int step = 0; step < steps; ++step) first.next();
    EXPECT_THROW(db_.prepare(kSelect), std::logic_error) << state;
  }
}

TEST_F(DatabaseTest, AStatementGivenBackStartsAfresh) {
  {
    auto first = db_.prepare(kSelect).bind(std::int64_t{2});
    ASSERT_TRUE(first.next());
    EXPECT_EQ(first.integer(0), 2);
  }
  // Unbound, the parameter is NULL, which no value matches: the earlier binding is gone.
  EXPECT_FALSE(db_.prepare(kSelect).next());
  auto again = db_.prepare(kSelect).bind(std::int64_t{1});
  ASSERT_TRUE(again.next());
  EXPECT_EQ(again.integer(0), 1);
}

}  // namespace
}  // namespace vevuru::account::testing
