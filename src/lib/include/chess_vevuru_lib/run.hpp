#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "chess_vevuru_lib/context_thread.hpp"
#include "platform/app/component.hpp"
#include "platform/app/runtime.hpp"

namespace vevuru::chess_vevuru_lib {

// Starts the shell: builds the application with its components and its context, then runs the
// event loop until the process ends. Start-up failures end the process with exit code 101.
void run();

// Components that a test's shell adds beside the product's own; the product adds none.
using ExtraComponents = std::vector<std::shared_ptr<vevuru::platform::Component>>;

// What a test's shell puts around the toolkit's runtime, to act where something passes through
// it; the product runs on the toolkit's runtime itself.
using RuntimeWrap = std::function<std::unique_ptr<vevuru::platform::Runtime>(
    std::unique_ptr<vevuru::platform::Runtime>)>;

// run() with the context built by the given function on the context thread instead of from the
// compiled-in configuration, with the extra components, and with the runtime wrapped; tests start
// shells whose context cannot be built, whose page calls a component of the test's, or that end at
// a point of the test's.
void runBuildingContext(const ContextBuild& build, const ExtraComponents& extraComponents = {},
                        const RuntimeWrap& wrapRuntime = {});

}  // namespace vevuru::chess_vevuru_lib
