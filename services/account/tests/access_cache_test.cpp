// The access cache: what it keeps holds until its token expires or until access is revoked
// anywhere, and what the database answered before a revocation is not kept after it.
#include <gtest/gtest.h>

#include <string>

#include "account/access_cache.hpp"

namespace vevuru::account {
namespace {

constexpr Millis kNow = 1'000'000;

TEST(AccessCacheTest, AKeptTokenIsFoundUntilItExpires) {
  AccessCache cache;
  EXPECT_FALSE(cache.find("a", kNow)) << "nothing is kept at first";
  cache.keep("a", "ann", kNow + 100, cache.generation(), kNow);
  EXPECT_EQ(cache.find("a", kNow), "ann");
  EXPECT_EQ(cache.find("a", kNow + 99), "ann");
  EXPECT_FALSE(cache.find("a", kNow + 100)) << "expired at its expiry time";
  EXPECT_FALSE(cache.find("a", kNow + 99)) << "and dropped then";
}

TEST(AccessCacheTest, ARevocationEmptiesEveryShard) {
  AccessCache cache;
  for (int i = 0; i < 200; ++i) {
    cache.keep("t" + std::to_string(i), "ann", kNow + 100, cache.generation(), kNow);
  }
  cache.revoked();
  for (int i = 0; i < 200; ++i) EXPECT_FALSE(cache.find("t" + std::to_string(i), kNow)) << i;
  cache.keep("t0", "ann", kNow + 100, cache.generation(), kNow);
  EXPECT_EQ(cache.find("t0", kNow), "ann") << "the new generation keeps what it is given";
}

TEST(AccessCacheTest, AnAnswerAskedBeforeARevocationIsNotKept) {
  AccessCache cache;
  const std::uint64_t asked = cache.generation();
  // The database was asked, then a commit revoked access, then its answer comes to be kept.
  cache.revoked();
  cache.keep("a", "ann", kNow + 100, asked, kNow);
  EXPECT_FALSE(cache.find("a", kNow));
  EXPECT_EQ(cache.generation(), asked + 1);
}

}  // namespace
}  // namespace vevuru::account
