// How long a test waits for a state before it gives up: longer than a busy or stalled machine
// takes to reach it, so that a wait fails only when the state never comes. No test bounds how soon
// something happens by the wall clock.
#pragma once

#include <chrono>

namespace vevuru::account::testing {

inline constexpr std::chrono::seconds kPatience{60};

}  // namespace vevuru::account::testing
