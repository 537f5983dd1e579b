/*
 * Remembers which user an access-token digest belongs to until its expiry, in shards chosen by the
 * digest's hash, each with its own lock. A shared generation guards revocations: a shard holding
 * another generation empties itself before use, and keep drops any entry whose lookup began under
 * an older generation.
 */
#include "account/access_cache.hpp"

#include <functional>

namespace vevuru::account {

AccessCache::Shard& AccessCache::shardOf(const std::string& digest) {
  return shards_[std::hash<std::string>{}(digest) % shards_.size()];
}

void AccessCache::renew(Shard& shard, std::uint64_t generation) {
  if (shard.generation == generation) return;
  shard.entries.clear();
  shard.generation = generation;
}

std::optional<std::string> AccessCache::find(const std::string& digest, Millis now) {
  Shard& shard = shardOf(digest);
  std::lock_guard lock(shard.mutex);
  renew(shard, generation_.load());
  const auto found = shard.entries.find(digest);
  if (found == shard.entries.end()) return std::nullopt;
  if (found->second.expiresAt <= now) {
    shard.entries.erase(found);
    return std::nullopt;
  }
  return found->second.userId;
}

void AccessCache::keep(const std::string& digest, const std::string& userId, Millis expiresAt,
                       std::uint64_t generation, Millis now) {
  Shard& shard = shardOf(digest);
  std::lock_guard lock(shard.mutex);
  // A revocation committed since the database was asked may have ended this token.
  if (generation != generation_.load()) return;
  renew(shard, generation);
  // A full shard first loses its expired entries; if that frees no room, it is emptied whole.
  if (shard.entries.size() >= kPerShard) {
    std::erase_if(shard.entries, [&](const auto& entry) { return entry.second.expiresAt <= now; });
    if (shard.entries.size() >= kPerShard) shard.entries.clear();
  }
  shard.entries.insert_or_assign(digest, Entry{userId, expiresAt});
}

}  // namespace vevuru::account
