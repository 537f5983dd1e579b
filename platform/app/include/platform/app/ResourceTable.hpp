#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace vevuru::platform {

// A shell-side object that the page refers to by a numeric id.
class Resource {
 public:
  virtual ~Resource() = default;
};

// The objects held for the page, by id. Thread-safe; cleared when the application exits.
class ResourceTable {
 public:
  using Id = std::uint32_t;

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

}  // namespace vevuru::platform
