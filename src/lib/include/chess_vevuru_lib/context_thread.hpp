#pragma once

#include <functional>
#include <stdexcept>

#include "platform/app/configuration.hpp"

namespace vevuru::chess_vevuru_lib {

// Building the context is one long straight run that puts many values on the stack.
inline constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

// The thread could not be created (out of memory or threads).
struct ContextThreadStartError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The build failed inside the thread; the thread has reported why.
struct ContextBuildError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

using ContextBuild = std::function<vevuru::platform::ApplicationContext()>;

// Runs build on a new thread with an 8 MiB stack, waits for it and returns what it built.
vevuru::platform::ApplicationContext buildOnContextThread(const ContextBuild& build);

}  // namespace vevuru::chess_vevuru_lib
