#pragma once

#include "chess_vevuru_lib/context_thread.hpp"

namespace vevuru::chess_vevuru_lib {

// Starts the shell: builds the application with its components and its context, then runs the
// event loop until the process ends. Start-up failures end the process with exit code 101.
void run();

// run() with the context built by the given function on the context thread instead of from the
// compiled-in configuration; tests start shells whose context cannot be built.
void runBuildingContext(const ContextBuild& build);

}  // namespace vevuru::chess_vevuru_lib
