/*
 * Counts attempts per key digest in fixed windows that start at a key's first attempt. Windows
 * older than window_ are dropped oldest-first from starts_, and at mostWindows_ the oldest window
 * is dropped to make room.
 */
#include "account/rate_limiter.hpp"

namespace vevuru::account {

void RateLimiter::dropOldest() {
  attempts_.erase(starts_.front().second);
  starts_.pop_front();
}

bool RateLimiter::admit(std::string_view key) {
  std::lock_guard lock(mutex_);
  const Time now = clock_.steady();
  while (!starts_.empty() && now - starts_.front().first >= window_) dropOldest();
  const std::uint64_t digest = digest_(key);
  auto found = attempts_.find(digest);
  if (found == attempts_.end()) {
    if (attempts_.size() >= mostWindows_) dropOldest();
    found = attempts_.emplace(digest, 0).first;
    starts_.emplace_back(now, digest);
  }
  return ++found->second <= limit_;
}

std::size_t RateLimiter::windows() const {
  std::lock_guard lock(mutex_);
  return attempts_.size();
}

}  // namespace vevuru::account
