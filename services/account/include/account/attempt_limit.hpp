// A limit on attempts of one kind (sign-ins, sign-ups, reset links), counted three times in the
// same window: per client address, per client address at one account address, and per account
// address. Each count is reached only by an attempt that the counts before it admitted: a client
// over its limit costs no address anything, and one client's attempts at an address take at most
// its own share of that address's.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "account/options.hpp"
#include "account/rate_limiter.hpp"

namespace vevuru::account {

class AttemptLimit {
 public:
  AttemptLimit(const AttemptLimits& limits, std::chrono::seconds window, const Clock& clock)
      : perClient_(limits.perClient, window, clock),
        perClientAtAddress_(limits.perClientAtAddress, window, clock),
        perAddress_(limits.perAddress, window, clock) {}

  // Counts one attempt, in turn, until a count is over its limit; throws a 429 RequestFailure
  // then.
  void admit(std::string_view email, const std::string& client);
  // The windows its counts keep now.
  std::size_t windows() const {
    return perClient_.windows() + perClientAtAddress_.windows() + perAddress_.windows();
  }

 private:
  RateLimiter perClient_;
  RateLimiter perClientAtAddress_;
  RateLimiter perAddress_;
};

}  // namespace vevuru::account
