// Counts attempts per key in fixed windows and refuses those over the limit.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace vevuru::account {

class RateLimiter {
 public:
  RateLimiter(std::size_t limit, std::chrono::seconds window) : limit_(limit), window_(window) {}

  // Counts one attempt for the key; false when the key is over its limit in this window.
  bool admit(const std::string& key);

 private:
  using Clock = std::chrono::steady_clock;
  struct Window {
    Clock::time_point start;
    std::size_t attempts = 0;
  };

  std::size_t limit_;
  Clock::duration window_;
  std::mutex mutex_;
  std::unordered_map<std::string, Window> windows_;
};

}  // namespace vevuru::account
