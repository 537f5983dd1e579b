/*
 * Checks that importedAtFrom turns a SOURCE_DATE_EPOCH string into a UTC timestamp with
 * milliseconds, yields epoch zero when given null, and refuses any text that is not a whole,
 * non-negative count of seconds within range.
 */
#include <gtest/gtest.h>

#include "book_builder/imported_at.hpp"

namespace vevuru::book_builder {
namespace {

TEST(ImportedAtTest, FormatsSourceDateEpochAsUtcWithMilliseconds) {
  struct Case {
    const char* epoch;
    const char* text;
  };
  // The cases cover zero, a leap day and the last second of year 9999, the largest accepted value.
  for (const Case& c :
       {Case{"0", "1970-01-01T00:00:00.000Z"}, Case{"1781656723", "2026-06-17T00:38:43.000Z"},
        Case{"951782400", "2000-02-29T00:00:00.000Z"},
        Case{"253402300799", "9999-12-31T23:59:59.000Z"}}) {
    const auto importedAt = importedAtFrom(c.epoch);
    ASSERT_TRUE(importedAt.ok()) << c.epoch << ": " << importedAt.error().message;
    EXPECT_EQ(*importedAt, c.text);
  }
}

TEST(ImportedAtTest, IsTheUnixEpochWithoutSourceDateEpoch) {
  // A null pointer, as for an unset variable, is not an error.
  const auto importedAt = importedAtFrom(nullptr);
  ASSERT_TRUE(importedAt.ok());
  EXPECT_EQ(*importedAt, "1970-01-01T00:00:00.000Z");
}

TEST(ImportedAtTest, RefusesWhatIsNoWholeNumberOfSeconds) {
  // "253402300800" is one second past 9999-12-31T23:59:59, so it is refused like negatives,
  // fractions, words and exponents.
  for (const char* epoch : {"", "-1", "12.5", "soon", "1e9", "253402300800"}) {
    const auto importedAt = importedAtFrom(epoch);
    ASSERT_FALSE(importedAt.ok()) << epoch;
    EXPECT_EQ(importedAt.error().message,
              "SOURCE_DATE_EPOCH must be whole seconds since 1970-01-01 UTC, found \"" +
                  std::string(epoch) + "\"");
  }
}

}  // namespace
}  // namespace vevuru::book_builder
