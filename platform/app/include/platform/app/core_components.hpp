#pragma once

#include <memory>
#include <vector>

#include "platform/app/component.hpp"

namespace vevuru::platform {

// The framework's own components, in the order in which the application registers them:
// "path", "event", "window", "webview", "app", "resources", "image", "menu".
std::vector<std::shared_ptr<Component>> coreComponents();

}  // namespace vevuru::platform
