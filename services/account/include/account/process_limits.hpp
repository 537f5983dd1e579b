// What the process takes of the machine: threads by the processors it may run on, and as many open
// files as the system lets it have.
#pragma once

#include <cstddef>
#include <thread>

namespace vevuru::account {

// The processors this process may run on (its affinity mask, as `nproc` counts them), not those
// of the whole machine; at least one, where it cannot tell.
unsigned processorCount();

// Names a thread just started, as `top -H` and /proc/PID/task/TID/comm show it (15 characters at
// most): "io", "hash", "commits", "log", "stopper". Named by its starter, it has its name from the
// start.
void nameThread(std::thread& thread, const char* name);

// Raises the process's limit of open files to its hard limit: every open connection holds a
// descriptor.
void raiseOpenFileLimit();
// The process's limit of open files as it stands.
std::size_t openFileLimit();

}  // namespace vevuru::account
