#include "account/process_limits.hpp"

#include <sys/resource.h>

#include <algorithm>
#include <thread>

namespace vevuru::account {

unsigned processorCount() { return std::max(1u, std::thread::hardware_concurrency()); }

void raiseOpenFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

std::size_t openFileLimit() {
  // No limit, or none known: as many as a process is likely to get.
  constexpr rlim_t kUnknown = 1 << 20;
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kUnknown;
  return static_cast<std::size_t>(limit.rlim_cur);
}

}  // namespace vevuru::account
