#pragma once

#include <memory>

#include "platform/app/component.hpp"

namespace vevuru::platform::process {

// The component "process": "exit" ends the application with the code in the argument "code"
// (a whole number from 0 to 255; anything else is refused); "restart" starts the same program
// again and ends this instance.
std::shared_ptr<Component> createProcessComponent();

}  // namespace vevuru::platform::process
