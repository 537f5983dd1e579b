#include "account/process_limits.hpp"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <thread>

namespace vevuru::account {

unsigned processorCount() {
  // A mask large enough for any machine's processors; the fixed cpu_set_t holds 1024 only.
  const std::size_t count = std::max(1024u, std::thread::hardware_concurrency());
  cpu_set_t* mask = CPU_ALLOC(count);
  const std::size_t size = CPU_ALLOC_SIZE(count);
  int allowed = 0;
  if (mask && sched_getaffinity(0, size, mask) == 0) allowed = CPU_COUNT_S(size, mask);
  if (mask) CPU_FREE(mask);
  return allowed > 0 ? static_cast<unsigned>(allowed)
                     : std::max(1u, std::thread::hardware_concurrency());
}

void nameThread(std::thread& thread, const char* name) {
  pthread_setname_np(thread.native_handle(), name);
}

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
