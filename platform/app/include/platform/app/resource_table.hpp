#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>

namespace vevuru::platform {

// A shell-side object that the page refers to by a numeric id.
class Resource {
 public:
  virtual ~Resource() = default;
};

// The objects held for the page, by id. Thread-safe; cleared when the application exits.
class ResourceTable {
 public:
  // Ids travel through the page's numbers, so they stay within the safe integers.
  using Id = std::uint64_t;
  static constexpr Id kLargestId = (Id{1} << 53) - 1;

  Id add(std::shared_ptr<Resource> resource);
  std::shared_ptr<Resource> get(Id id) const;
  // False when the id names nothing.
  bool close(Id id);
  void clear();

 private:
  mutable std::mutex mutex_;
  Id nextId_ = 1;
  std::map<Id, std::shared_ptr<Resource>> resources_;
};

// A resource id as the page sends it: a whole number from 0 to ResourceTable::kLargestId, read
// in full. Nothing for anything else (a fraction, a negative or larger number, a text).
std::optional<ResourceTable::Id> readResourceId(const nlohmann::json& value);

}  // namespace vevuru::platform
