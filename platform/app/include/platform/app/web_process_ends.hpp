#pragma once

#include <chrono>
#include <deque>

namespace vevuru::platform {

// The ends of a web view's web process (a crash, a kill). The page is loaded again after each
// one, unless the process keeps dying: the third end within a minute gives up.
class WebProcessEnds {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kLimit = 3;
  static constexpr Clock::duration kPeriod = std::chrono::minutes(1);

  // Counts an end at the given time; false when it is the kLimit-th within kPeriod.
  bool mayReloadAfterEndAt(Clock::time_point when);

 private:
  std::deque<Clock::time_point> recent_;
};

}  // namespace vevuru::platform
