// The rate limits' windows, on a clock the test moves: what is admitted and refused, per key, and
// when a window ends.
#include <gtest/gtest.h>

#include <chrono>

#include "account/attempt_limit.hpp"
#include "account/rate_limiter.hpp"
#include "account/request_failure.hpp"
#include "account/secrets.hpp"
#include "manual_clock.hpp"

namespace vevuru::account::testing {
namespace {

using namespace std::chrono_literals;

// Keys are kept as digests under a random key.
class RateLimiterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { initSecrets(); }
};
class AttemptLimitTest : public RateLimiterTest {};

TEST_F(RateLimiterTest, AKeyIsRefusedPastItsLimitUntilItsWindowEnds) {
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

TEST_F(RateLimiterTest, AWindowBeginsAtItsKeysFirstAttempt) {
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

TEST_F(RateLimiterTest, PastItsMostWindowsANewKeysWindowTakesThePlaceOfTheOldest) {
  ManualClock clock;
  RateLimiter limiter(1, 60s, clock, 3);
  for (const char* key : {"ann", "bob", "cat"}) {
    EXPECT_TRUE(limiter.admit(key)) << key;
    clock.advance(1s);
  }
  EXPECT_EQ(limiter.windows(), 3u);
  EXPECT_FALSE(limiter.admit("ann"));
  EXPECT_TRUE(limiter.admit("dan")) << "a new key has a window all the same";
  EXPECT_EQ(limiter.windows(), 3u);
  EXPECT_FALSE(limiter.admit("bob")) << "kept";
  EXPECT_FALSE(limiter.admit("cat")) << "kept";
  EXPECT_TRUE(limiter.admit("ann")) << "the window that began first was dropped for dan's";
  EXPECT_EQ(limiter.windows(), 3u);
  EXPECT_TRUE(limiter.admit("bob")) << "its window, the oldest then, was dropped for ann's";

  clock.advance(60s);
  EXPECT_TRUE(limiter.admit("eve"));
  EXPECT_EQ(limiter.windows(), 1u) << "the windows that ended are dropped first";
}

TEST_F(RateLimiterTest, RefusedAttemptsCountInTheirWindow) {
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

// Whether the limit admits an attempt; a refusal is always the same 429.
bool admitted(AttemptLimit& limit, std::string_view email, const std::string& client) {
  try {
    limit.admit(email, client);
    return true;
  } catch (const RequestFailure& failure) {
    EXPECT_EQ(failure.status(), 429);
    EXPECT_EQ(failure.code(), "too_many_requests");
    return false;
  }
}

TEST_F(AttemptLimitTest, AClientItsShareOfAnAddressAndTheAddressAreEachLimited) {
  ManualClock clock;
  AttemptLimit limit({.perClient = 4, .perClientAtAddress = 2, .perAddress = 3}, 60s, clock);
  struct Step {
    const char* email;
    const char* client;
    bool admitted;
    const char* why;
  };
  const std::vector<Step> steps = {
      {"ann@example.org", "10.0.0.1", true, "the first"},
      {"ANN@example.org", "10.0.0.1", true, "the address in capitals is the same"},
      {"ann@example.org", "10.0.0.1", false, "the client's third at the address"},
      {"ann@example.org", "10.0.0.2", true, "another client has a share of its own"},
      {"ann@example.org", "10.0.0.3", false, "the address's fourth from all clients"},
      {"bob@example.org", "10.0.0.1", true, "the client's fourth"},
      {"cat@example.org", "10.0.0.1", false, "the client's fifth"},
      {"dan@example.org", "10.0.0.3", true, "another address from another client"},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(admitted(limit, step.email, step.client), step.admitted)
        << step.email << " from " << step.client << ": " << step.why;
  }
  clock.advance(60s);
  EXPECT_TRUE(admitted(limit, "ann@example.org", "10.0.0.1")) << "every window has ended";
  EXPECT_TRUE(admitted(limit, "cat@example.org", "10.0.0.1"));
}

// The attacker's attempts that a count refused reach no count after it: the owner, from another
// client, still has the whole of its address's.
TEST_F(AttemptLimitTest, AnAttemptRefusedByOneCountCountsInNoneAfterIt) {
  struct Case {
    const char* name;
    AttemptLimits limits;
    std::vector<const char*> before;  // the attacker's admitted attempts at other addresses
    std::size_t attackerAdmitted;     // of its 10 at the owner's address
  };
  const std::vector<Case> cases = {
      {"refused for the client",
       {.perClient = 2, .perClientAtAddress = 5, .perAddress = 2},
       {"x@example.org", "y@example.org"},
       0},
      {"refused for the client's share of the address",
       {.perClient = 100, .perClientAtAddress = 1, .perAddress = 2},
       {},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ManualClock clock;
    AttemptLimit limit(c.limits, 60s, clock);
    for (const char* email : c.before) ASSERT_TRUE(admitted(limit, email, "10.0.0.1"));
    std::size_t attackerAdmitted = 0;
    for (int i = 0; i < 10; ++i) {
      attackerAdmitted += admitted(limit, "ann@example.org", "10.0.0.1") ? 1 : 0;
    }
    EXPECT_EQ(attackerAdmitted, c.attackerAdmitted);
    std::size_t othersAdmitted = 0;
    for (const char* client : {"10.0.0.2", "10.0.0.3", "10.0.0.4"}) {
      othersAdmitted += admitted(limit, "ann@example.org", client) ? 1 : 0;
    }
    EXPECT_EQ(attackerAdmitted + othersAdmitted, c.limits.perAddress)
        << "the address takes its limit, from the attacker's admitted attempts and the others'";
  }
}

// However many attempts a client sends once it is refused, for however many addresses, what the
// limit keeps does not grow.
TEST_F(AttemptLimitTest, AClientOverItsLimitAddsNothingToWhatIsKept) {
  ManualClock clock;
  AttemptLimit limit({.perClient = 3, .perClientAtAddress = 20, .perAddress = 100}, 60s, clock);
  for (int i = 0; i < 3; ++i)
    limit.admit("player" + std::to_string(i) + "@example.org", "10.0.0.1");
  const std::size_t kept = limit.windows();
  for (int i = 0; i < 1000; ++i) {
    EXPECT_THROW(limit.admit("new" + std::to_string(i) + "@example.org", "10.0.0.1"),
                 RequestFailure);
  }
  EXPECT_EQ(limit.windows(), kept);
}

}  // namespace
}  // namespace vevuru::account::testing
