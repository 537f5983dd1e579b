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

}  // namespace vevuru::account
