#pragma once

#include <memory>

#include "platform/app/Component.hpp"

namespace vevuru::platform::process {

// The component "process": "exit" ends the application with the code given in the argument
// "code" (0 when absent); "restart" starts the same program again and ends this instance.
std::shared_ptr<Component> createProcessComponent();

}  // namespace vevuru::platform::process
