/*
 * Tracks open client connections under one mutex. admit counts each Member against a per-client
 * cap and a total, and when the total is reached it evicts the oldest idle member. waiting and
 * arriving move a member onto and off the idle list, leave removes it, and stop refuses later
 * admissions and stops every member admitted so far. Each member keeps its own iterators into all_
 * and idle_, so removing it needs no search.
 */
#include "account/open_connections.hpp"

#include <vector>

namespace vevuru::account {
namespace {

// Descriptors kept from connections: the database's files and its readers', the log, the
// listening socket and the event loop's own, and room for new clients accepted while the idle
// connections closed for them go.
constexpr std::size_t kReservedFiles = 256;

}  // namespace

OpenConnections::OpenConnections(std::size_t perClient, std::size_t total)
    : perClient_(perClient), total_(total) {}

std::size_t OpenConnections::totalFor(std::size_t openFiles) {
  // For example, 4096 open files leave 3840 for connections. At 512 or fewer, half is kept
  // instead, so 400 gives 200.
  return openFiles > 2 * kReservedFiles ? openFiles - kReservedFiles : openFiles / 2;
}

bool OpenConnections::admit(const std::shared_ptr<Member>& member, const std::string& client) {
  std::shared_ptr<Member> evicted;
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    std::size_t& ofClient = ofClient_[client];
    if (ofClient == perClient_) return false;
    if (all_.size() >= total_) {
      if (idle_.empty()) {
        // Erases the zero entry that operator[] just created, so a refused client with no
        // connections leaves no count behind.
        if (ofClient == 0) ofClient_.erase(client);
        return false;
      }
      evicted = idle_.front();
      forgetIdle(*evicted);
    }
    ++ofClient;
    member->client_ = client;
    member->all_ = all_.insert(all_.end(), member);
  }
  // The evicted member is already off the idle list; evict runs outside the lock.
  if (evicted) evicted->evict();
  return true;
}

void OpenConnections::leave(Member& member) {
  std::lock_guard lock(mutex_);
  forgetIdle(member);
  const auto ofClient = ofClient_.find(member.client_);
  if (--ofClient->second == 0) ofClient_.erase(ofClient);
  all_.erase(member.all_);
}

bool OpenConnections::waiting(const std::shared_ptr<Member>& member) {
  std::lock_guard lock(mutex_);
  if (stopping_) return false;
  member->idle_ = idle_.insert(idle_.end(), member);
  member->isIdle_ = true;
  return true;
}

void OpenConnections::arriving(Member& member) {
  std::lock_guard lock(mutex_);
  forgetIdle(member);
}

void OpenConnections::forgetIdle(Member& member) {
  if (!member.isIdle_) return;
  idle_.erase(member.idle_);
  member.isIdle_ = false;
}

void OpenConnections::stop() {
  std::vector<std::shared_ptr<Member>> open;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    open.assign(all_.begin(), all_.end());
  }
  for (const auto& member : open) member->stop();
}

}  // namespace vevuru::account
