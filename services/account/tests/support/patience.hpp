// How long a test waits for a state before it gives up: longer than a busy or stalled machine
// takes to reach it, so that a wait fails only when the state never comes. No test bounds how soon
// something happens by the wall clock.
#pragma once

#include <chrono>
#include <thread>

namespace vevuru::account::testing {

inline constexpr std::chrono::seconds kPatience{60};

// Asks `reached` again and again, a little apart, until it holds or kPatience has passed; gives
// its last answer.
template <class Reached>
bool eventually(Reached reached) {
  for (const auto end = std::chrono::steady_clock::now() + kPatience;;) {
    if (reached()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace vevuru::account::testing
