// A limit on attempts of one kind (sign-ins, sign-ups, reset links), counted twice in the same
// window: per account address and per client address.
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
      : perAddress_(limits.perAddress, window, clock),
        perClient_(limits.perClient, window, clock) {}

  // Counts one attempt for the address and, unless that is over its limit, for the client;
  // throws a 429 RequestFailure when either is over.
  void admit(std::string_view email, const std::string& client);
  // The windows its counts keep now.
  std::size_t windows() const { return perAddress_.windows() + perClient_.windows(); }

 private:
  RateLimiter perAddress_;
  RateLimiter perClient_;
};

}  // namespace vevuru::account
