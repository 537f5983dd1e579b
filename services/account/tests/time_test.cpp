// Times as the records carry them: ISO 8601 in UTC with milliseconds.
#include <gtest/gtest.h>

#include "account/time.hpp"

namespace vevuru::account {
namespace {

TEST(TimeTest, MillisecondsAreWrittenAsIsoUtc) {
  struct Case {
    Millis millis;
    const char* text;
  };
  for (const Case& c :
       {Case{0, "1970-01-01T00:00:00.000Z"}, Case{951782399999, "2000-02-28T23:59:59.999Z"},
        Case{951782400000, "2000-02-29T00:00:00.000Z"},
        Case{1766000000123, "2025-12-17T19:33:20.123Z"},
        Case{4102444799999, "2099-12-31T23:59:59.999Z"}}) {
    EXPECT_EQ(isoTime(c.millis), c.text) << c.millis;
  }
}

}  // namespace
}  // namespace vevuru::account
