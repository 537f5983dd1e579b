// Counts attempts per key in fixed windows and refuses those over the limit.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "account/clock.hpp"

namespace vevuru::account {

class RateLimiter {
 public:
  // A key's window begins at its first attempt since its last window ended, by `clock`.
  RateLimiter(std::size_t limit, std::chrono::seconds window, const Clock& clock)
      : limit_(limit), window_(window), clock_(clock) {}

  // Counts one attempt for the key; false when the key is over its limit in this window.
  bool admit(const std::string& key);
  // The windows kept now.
  std::size_t windows() const;

 private:
  using Time = std::chrono::steady_clock::time_point;

  std::size_t limit_;
  std::chrono::steady_clock::duration window_;
  const Clock& clock_;
  mutable std::mutex mutex_;
  // The attempts of each key in its window; only windows that have not ended are kept.
  std::unordered_map<std::string, std::size_t> attempts_;
  // The keys in the order their windows began, so that the ended ones are dropped oldest first, a
  // few at each attempt, and an attempt costs the same however many keys there are.
  std::deque<std::pair<Time, std::string>> starts_;
};

}  // namespace vevuru::account
