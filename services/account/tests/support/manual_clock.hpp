// A clock that moves only when the test moves it: the time of day and the steady time go forward
// together, by exactly what advance() is given.
#pragma once

#include <atomic>
#include <chrono>

#include "account/clock.hpp"

namespace vevuru::account::testing {

class ManualClock final : public Clock {
 public:
  // 2026-01-01T00:00:00Z.
  static constexpr Millis kStart = 1'767'225'600'000;

  Millis now() const override { return now_.load(); }
  std::chrono::steady_clock::time_point steady() const override {
    return std::chrono::steady_clock::time_point(std::chrono::milliseconds(now_.load() - kStart));
  }
  void advance(std::chrono::milliseconds by) { now_ += by.count(); }

 private:
  std::atomic<Millis> now_{kStart};
};

}  // namespace vevuru::account::testing
