// Counts attempts per key in fixed windows and refuses those over the limit.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace vevuru::account {

class RateLimiter {
 public:
  RateLimiter(std::size_t limit, std::chrono::seconds window) : limit_(limit), window_(window) {}

  // Counts one attempt for the key; false when the key is over its limit in this window.
  bool admit(const std::string& key);

 private:
  using Clock = std::chrono::steady_clock;

  std::size_t limit_;
  Clock::duration window_;
  std::mutex mutex_;
  // The attempts of each key in its window; only windows that have not ended are kept.
  std::unordered_map<std::string, std::size_t> attempts_;
  // The keys in the order their windows began, so that the ended ones are dropped oldest first, a
  // few at each attempt, and an attempt costs the same however many keys there are.
  std::deque<std::pair<Clock::time_point, std::string>> starts_;
};

}  // namespace vevuru::account
