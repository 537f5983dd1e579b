#include "account/rate_limiter.hpp"

namespace vevuru::account {

bool RateLimiter::admit(const std::string& key) {
  std::lock_guard lock(mutex_);
  const Time now = clock_.steady();
  while (!starts_.empty() && now - starts_.front().first >= window_) {
    attempts_.erase(starts_.front().second);
    starts_.pop_front();
  }
  std::size_t& attempts = attempts_[key];
  if (attempts == 0) starts_.emplace_back(now, key);
  return ++attempts <= limit_;
}

std::size_t RateLimiter::windows() const {
  std::lock_guard lock(mutex_);
  return attempts_.size();
}

}  // namespace vevuru::account
