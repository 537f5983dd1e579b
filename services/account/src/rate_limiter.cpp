#include "account/rate_limiter.hpp"

namespace vevuru::account {
namespace {

// Past this many keys, windows that have ended are dropped so that the table stays small.
constexpr std::size_t kPruneAbove = 10000;

}  // namespace

bool RateLimiter::admit(const std::string& key) {
  std::lock_guard lock(mutex_);
  const auto now = Clock::now();
  if (windows_.size() > kPruneAbove) {
    std::erase_if(windows_, [&](const auto& entry) { return now - entry.second.start >= window_; });
  }
  Window& window = windows_[key];
  if (window.attempts == 0 || now - window.start >= window_) window = {now, 0};
  return ++window.attempts <= limit_;
}

}  // namespace vevuru::account
