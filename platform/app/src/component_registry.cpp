/*
 * Holds components under a mutex and identifies them by name. Adding a component whose name is
 * already present replaces the old one in its slot, so the order of first addition is kept.
 * Lookups and name listings read that same list, and an unknown name gives an empty pointer.
 */
#include "platform/app/component_registry.hpp"

#include <algorithm>

namespace vevuru::platform {

void ComponentRegistry::add(std::shared_ptr<Component> component) {
  const std::lock_guard lock(mutex_);
  const auto same = std::find_if(components_.begin(), components_.end(),
                                 [&](const auto& c) { return c->name() == component->name(); });
  if (same != components_.end()) {
    *same = std::move(component);
  } else {
    components_.push_back(std::move(component));
  }
}

std::shared_ptr<Component> ComponentRegistry::find(std::string_view name) const {
  const std::lock_guard lock(mutex_);
  for (const auto& component : components_) {
    if (component->name() == name) return component;
  }
  return nullptr;
}

std::vector<std::string> ComponentRegistry::names() const {
  const std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& component : components_) out.push_back(component->name());
  return out;
}

}  // namespace vevuru::platform
