/*
 * Feeds a WebProcessEnds a sequence of ends at given offsets and checks whether it still allows a
 * reload after the last one.
 */
#include <gtest/gtest.h>

#include "platform/app/web_process_ends.hpp"

namespace vevuru::platform {
namespace {

using namespace std::chrono_literals;

TEST(WebProcessEnds, ReloadsUntilTheThirdEndWithinAMinute) {
  // A default time point is the clock's epoch, and every end is an offset from it.
  const WebProcessEnds::Clock::time_point start{};
  const struct {
    const char* what;
    std::vector<std::chrono::seconds> ends;  // after start
    bool mayReloadAfterLast;
  } cases[] = {
      {"one end", {0s}, true},
      {"two ends close together", {0s, 1s}, true},
      {"three ends within a minute", {0s, 20s, 59s}, false},
      {"three ends spread over more than a minute", {0s, 30s, 60s}, true},
      {"the fourth end after an old one has expired", {0s, 50s, 70s, 80s}, false},
      {"calm between bursts", {0s, 1s, 120s, 121s}, true},
  };
  for (const auto& c : cases) {
    WebProcessEnds ends;
    bool mayReload = true;
    // Each answer overwrites the one before, so only the answer after the whole sequence is
    // compared; with no ends the loop would leave true.
    for (const auto after : c.ends) mayReload = ends.mayReloadAfterEndAt(start + after);
    EXPECT_EQ(mayReload, c.mayReloadAfterLast) << c.what;
  }
}

}  // namespace
}  // namespace vevuru::platform
