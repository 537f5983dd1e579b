// The rate limits' windows, on a clock the test moves: what is admitted and refused, per key, and
// when a window ends.
#include <gtest/gtest.h>

#include <chrono>

#include "account/attempt_limit.hpp"
#include "account/rate_limiter.hpp"
#include "account/request_failure.hpp"
#include "manual_clock.hpp"

namespace vevuru::account::testing {
namespace {

using namespace std::chrono_literals;

TEST(RateLimiterTest, AKeyIsRefusedPastItsLimitUntilItsWindowEnds) {
  ManualClock clock;
  RateLimiter limiter(3, 60s, clock);
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(limiter.admit("ann")) << "attempt " << i;
  EXPECT_FALSE(limiter.admit("ann"));
  EXPECT_TRUE(limiter.admit("bob")) << "another key has a window of its own";

  clock.advance(60s - 1ms);
  EXPECT_FALSE(limiter.admit("ann")) << "the last millisecond of the window";
  clock.advance(1ms);
  EXPECT_TRUE(limiter.admit("ann")) << "a new window, begun by this attempt";
  EXPECT_TRUE(limiter.admit("ann"));
  EXPECT_TRUE(limiter.admit("ann"));
  EXPECT_FALSE(limiter.admit("ann"));
}

TEST(RateLimiterTest, AWindowBeginsAtItsKeysFirstAttempt) {
  ManualClock clock;
  RateLimiter limiter(1, 10s, clock);
  EXPECT_TRUE(limiter.admit("early"));
  clock.advance(4s);
  EXPECT_TRUE(limiter.admit("late"));
  EXPECT_FALSE(limiter.admit("late"));
  clock.advance(6s);  // 10 s after "early" began, 6 s after "late" did
  EXPECT_TRUE(limiter.admit("early"));
  EXPECT_FALSE(limiter.admit("late"));
  clock.advance(4s);
  EXPECT_TRUE(limiter.admit("late"));
}

TEST(RateLimiterTest, RefusedAttemptsCountInTheirWindow) {
  ManualClock clock;
  RateLimiter limiter(2, 10s, clock);
  EXPECT_TRUE(limiter.admit("ann"));
  EXPECT_TRUE(limiter.admit("ann"));
  // Refusals do not begin a window of their own: the window stays the first attempt's.
  clock.advance(9s);
  EXPECT_FALSE(limiter.admit("ann"));
  clock.advance(1s);
  EXPECT_TRUE(limiter.admit("ann"));
}

TEST(AttemptLimitTest, AnAddressAndAClientAreEachLimited) {
  ManualClock clock;
  AttemptLimit limit({.perAddress = 2, .perClient = 3}, 60s, clock);
  const auto refused = [&](const char* email, const char* client) {
    try {
      limit.admit(email, client);
      return 0;
    } catch (const RequestFailure& failure) {
      EXPECT_EQ(failure.code(), "too_many_requests");
      return failure.status();
    }
  };
  EXPECT_EQ(refused("ann@example.org", "10.0.0.1"), 0);
  EXPECT_EQ(refused("ANN@example.org", "10.0.0.2"), 0) << "the address in capitals is the same";
  EXPECT_EQ(refused("ann@example.org", "10.0.0.3"), 429) << "the address's third";
  EXPECT_EQ(refused("bob@example.org", "10.0.0.1"), 0);
  EXPECT_EQ(refused("cat@example.org", "10.0.0.1"), 0);
  EXPECT_EQ(refused("dan@example.org", "10.0.0.1"), 429) << "the client's fourth";
  EXPECT_EQ(refused("eve@example.org", "10.0.0.4"), 0) << "another address from another client";

  clock.advance(60s);
  EXPECT_EQ(refused("ann@example.org", "10.0.0.1"), 0) << "both windows have ended";
}

}  // namespace
}  // namespace vevuru::account::testing
