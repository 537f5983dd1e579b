#pragma once

#include <memory>
#include <vector>

#include "chess_vevuru_lib/context_thread.hpp"
#include "platform/app/component.hpp"

namespace vevuru::chess_vevuru_lib {

// Starts the shell: builds the application with its components and its context, then runs the
// event loop until the process ends. Start-up failures end the process with exit code 101.
void run();

// Components that a test's shell adds beside the product's own; the product adds none.
using ExtraComponents = std::vector<std::shared_ptr<vevuru::platform::Component>>;

// run() with the context built by the given function on the context thread instead of from the
// compiled-in configuration, and with the extra components; tests start shells whose context
// cannot be built, or whose page calls a component of the test's.
void runBuildingContext(const ContextBuild& build, const ExtraComponents& extraComponents = {});

}  // namespace vevuru::chess_vevuru_lib
