// What every fuzz target checks besides the sanitizers: a broken property stops the run at once,
// with the input that broke it saved by libFuzzer.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace vevuru::fuzz {

inline void require(bool holds, std::string_view what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz property broken: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

}  // namespace vevuru::fuzz
