/*
 * Keeps a component's commands by name. Defining a name a second time replaces its handler, and
 * looking up an unknown name gives a null pointer.
 */
#include "platform/app/component.hpp"

namespace vevuru::platform {

const Component::Command* Component::command(std::string_view name) const {
  const auto it = commands_.find(name);
  return it == commands_.end() ? nullptr : &it->second;
}

void Component::define(std::string command, Command handler) {
  commands_.insert_or_assign(std::move(command), std::move(handler));
}

}  // namespace vevuru::platform
