// The users of access tokens found lately, so that most requests check their token without a read
// of the database. What it keeps holds until the token expires or until access is revoked
// anywhere: everything kept is of a generation, and each commit that revoked access starts a new
// one before it is answered, which empties the cache.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "account/time.hpp"

namespace vevuru::account {

class AccessCache {
 public:
  // Read before the database is asked, and given with what it answered to keep().
  std::uint64_t generation() const { return generation_.load(); }
  // The user of the token with this digest while it is kept and unexpired.
  std::optional<std::string> find(const std::string& digest, Millis now);
  // Keeps what the database answered, unless access was revoked since it was asked. A shard
  // that holds as many tokens as it keeps drops those expired by `now` first, or else all.
  void keep(const std::string& digest, const std::string& userId, Millis expiresAt,
            std::uint64_t generation, Millis now);
  // Tokens kept per shard, and the shards.
  static constexpr std::size_t kPerShard = 4096;
  static constexpr std::size_t kShards = 16;
  // After a commit that revoked access, before any of its changes is answered.
  void revoked() { ++generation_; }

 private:
  struct Entry {
    std::string userId;
    Millis expiresAt;
  };
  // The tokens spread over shards, each with a lock of its own, so that readers seldom meet.
  struct Shard {
    std::mutex mutex;
    std::uint64_t generation = 0;
    std::unordered_map<std::string, Entry> entries;
  };
  Shard& shardOf(const std::string& digest);
  // Under the shard's lock: empties it when it is of an older generation than `generation`.
  static void renew(Shard& shard, std::uint64_t generation);

  std::atomic<std::uint64_t> generation_{0};
  std::array<Shard, kShards> shards_;
};

}  // namespace vevuru::account
