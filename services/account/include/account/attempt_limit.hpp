// A limit on attempts of one kind (sign-ins, sign-ups, reset links), counted twice in the same
// window: per account address and per client address.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "account/rate_limiter.hpp"

namespace vevuru::account {

class AttemptLimit {
 public:
  AttemptLimit(std::size_t perAddress, std::size_t perClient, std::chrono::seconds window,
               const Clock& clock)
      : perAddress_(perAddress, window, clock), perClient_(perClient, window, clock) {}

  // Counts one attempt for the address and, unless that is over its limit, for the client;
  // throws a 429 RequestFailure when either is over.
  void admit(std::string_view email, const std::string& client);

 private:
  RateLimiter perAddress_;
  RateLimiter perClient_;
};

}  // namespace vevuru::account
