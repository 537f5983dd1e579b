/*
 * Hands out numeric ids for shared resources, each from a counter that grows by one, and keeps the
 * resources under a mutex until they are closed or cleared.
 */
#include "platform/app/resource_table.hpp"

namespace vevuru::platform {

ResourceTable::Id ResourceTable::add(std::shared_ptr<Resource> resource) {
  const std::lock_guard lock(mutex_);
  const Id id = nextId_++;
  resources_.emplace(id, std::move(resource));
  return id;
}

std::shared_ptr<Resource> ResourceTable::get(Id id) const {
  const std::lock_guard lock(mutex_);
  const auto it = resources_.find(id);
  return it == resources_.end() ? nullptr : it->second;
}

bool ResourceTable::close(Id id) {
  std::shared_ptr<Resource> closing;  // released after the lock, in case it takes long
  const std::lock_guard lock(mutex_);
  const auto it = resources_.find(id);
  if (it == resources_.end()) return false;
  closing = std::move(it->second);
  resources_.erase(it);
  return true;
}

void ResourceTable::clear() {
  // As in close, the map is declared before the lock, so every resource is destroyed only after
  // the mutex is released.
  std::map<Id, std::shared_ptr<Resource>> released;
  const std::lock_guard lock(mutex_);
  released.swap(resources_);
}

std::optional<ResourceTable::Id> readResourceId(const nlohmann::json& value) {
  // Only unsigned JSON integers up to kLargestId pass. Negative numbers, fractions, strings and
  // null give no id.
  if (!value.is_number_unsigned()) return std::nullopt;
  const auto id = value.get<std::uint64_t>();
  if (id > ResourceTable::kLargestId) return std::nullopt;
  return id;
}

}  // namespace vevuru::platform
