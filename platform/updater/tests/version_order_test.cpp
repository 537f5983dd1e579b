/*
 * Checks compareVersions against an ascending list of pairs, comparing each pair in both
 * directions and each lower version against itself.
 */
#include <gtest/gtest.h>

#include "platform/updater/version_order.hpp"

namespace vevuru::platform::updater {
namespace {

// Numeric parts compare as numbers (9 below 10, 2 below 11), and a pre-release ranks below its
// release. Build metadata also ranks: a version without it comes first, and +9 ranks below +10.
TEST(VersionOrder, RanksVersionsByPrecedence) {
  // Each pair: the first ranks below the second.
  const std::pair<const char*, const char*> ascending[] = {
      {"0.2.0", "0.3.0"},
      {"0.2.0", "0.2.1"},
      {"0.9.0", "0.10.0"},
      {"0.2.0", "1.0.0"},
      {"0.2.0-beta.1", "0.2.0"},
      {"0.3.0-alpha", "0.3.0-alpha.1"},
      {"0.3.0-alpha.1", "0.3.0-alpha.beta"},
      {"0.3.0-alpha.beta", "0.3.0-beta"},
      {"0.3.0-beta.2", "0.3.0-beta.11"},
      {"0.3.0-rc.1", "0.3.0"},
      {"0.3.0-1", "0.3.0-a"},
      {"0.2.0", "0.2.0+build.1"},
      {"0.2.0+build.1", "0.2.0+build.2"},
      {"0.2.0+9", "0.2.0+10"},
  };
  for (const auto& [lower, higher] : ascending) {
    SCOPED_TRACE(std::string(lower) + " < " + higher);
    const auto a = platform::SemanticVersion::parse(lower),
               b = platform::SemanticVersion::parse(higher);
    EXPECT_EQ(compareVersions(a, b), std::strong_ordering::less);
    EXPECT_EQ(compareVersions(b, a), std::strong_ordering::greater);
    EXPECT_EQ(compareVersions(a, a), std::strong_ordering::equal);
  }
}

}  // namespace
}  // namespace vevuru::platform::updater
