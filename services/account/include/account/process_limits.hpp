// What the process takes of the machine: threads by its processors, and as many open files as the
// system lets it have.
#pragma once

#include <cstddef>

namespace vevuru::account {

// The processors this machine has; at least one, where it cannot tell.
unsigned processorCount();

// Raises the process's limit of open files to its hard limit: every open connection holds a
// descriptor.
void raiseOpenFileLimit();
// The process's limit of open files as it stands.
std::size_t openFileLimit();

}  // namespace vevuru::account
