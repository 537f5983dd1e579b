// Counts attempts per key in fixed windows and refuses those over the limit, in bounded memory.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "account/clock.hpp"
#include "account/secrets.hpp"

namespace vevuru::account {

class RateLimiter {
 public:
  // Windows kept at the most by default: about 6 MB.
  static constexpr std::size_t kMostWindows = 100'000;

  // A key's window begins at its first attempt since its last window ended, by `clock`. Once
  // `mostWindows` windows (at least one) are kept, a new key's window takes the place of the one
  // that began first, which is the nearest its end.
  RateLimiter(std::size_t limit, std::chrono::seconds window, const Clock& clock,
              std::size_t mostWindows = kMostWindows)
      : limit_(limit),
        window_(window),
        clock_(clock),
        mostWindows_(std::max<std::size_t>(mostWindows, 1)) {}

  // Counts one attempt for the key; false when the key is over its limit in this window.
  bool admit(std::string_view key);
  // The windows kept now.
  std::size_t windows() const;

 private:
  using Time = std::chrono::steady_clock::time_point;

  void dropOldest();

  std::size_t limit_;
  std::chrono::steady_clock::duration window_;
  const Clock& clock_;
  std::size_t mostWindows_;
  // Keys are kept as digests: a window costs the same whatever its key, and no client can choose
  // keys that meet another's.
  KeyedDigest digest_;
  mutable std::mutex mutex_;
  // The attempts of each key in its window; only windows that have not ended are kept.
  std::unordered_map<std::uint64_t, std::size_t> attempts_;
  // The keys in the order their windows began, so that the ended ones are dropped oldest first, a
  // few at each attempt, and an attempt costs the same however many keys there are.
  std::deque<std::pair<Time, std::uint64_t>> starts_;
};

}  // namespace vevuru::account
