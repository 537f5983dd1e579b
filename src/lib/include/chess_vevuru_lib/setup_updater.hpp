#pragma once

#include "platform/app/application.hpp"

namespace vevuru::chess_vevuru_lib {

// The shell's one setup step, run once when the event loop is ready: registers the update
// component, which reads its section of the configuration. Throws when that section cannot be
// read or names an endpoint that is not HTTPS, which ends the start with exit code 101.
void setup_updater(platform::Application& app);

}  // namespace vevuru::chess_vevuru_lib
