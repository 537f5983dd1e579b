// The one clock the service's rules read: token lifetimes and the refresh grace, reset-link
// lifetimes and the rate limits' windows. The program runs on the system's clocks; a test gives
// its own and moves time itself.
#pragma once

#include <chrono>

#include "account/time.hpp"

namespace vevuru::account {

class Clock {
 public:
  virtual ~Clock() = default;
  // The time of day (milliseconds since 1970): what the store writes, expiry times among it, and
  // what it compares those against.
  virtual Millis now() const = 0;
  // A time that only goes forward, for windows that must not stretch or shrink when the time of
  // day is set.
  virtual std::chrono::steady_clock::time_point steady() const = 0;
};

// The system clock and the steady clock.
const Clock& systemClock();

}  // namespace vevuru::account
