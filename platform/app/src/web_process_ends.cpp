/*
 * Allows a reload after a web process ends only while fewer than kLimit ends, this one included,
 * fall within kPeriod.
 */
#include "platform/app/web_process_ends.hpp"

namespace vevuru::platform {

bool WebProcessEnds::mayReloadAfterEndAt(Clock::time_point when) {
  while (!recent_.empty() && when - recent_.front() >= kPeriod) recent_.pop_front();
  recent_.push_back(when);
  return static_cast<int>(recent_.size()) < kLimit;
}

}  // namespace vevuru::platform
