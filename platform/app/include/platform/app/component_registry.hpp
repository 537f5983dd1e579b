#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app/component.hpp"

namespace vevuru::platform {

// The components of the running application in registration order. A component registered
// under a name that is already present takes the earlier one's place.
class ComponentRegistry {
 public:
  void add(std::shared_ptr<Component> component);
  std::shared_ptr<Component> find(std::string_view name) const;
  std::vector<std::string> names() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Component>> components_;
};

}  // namespace vevuru::platform
