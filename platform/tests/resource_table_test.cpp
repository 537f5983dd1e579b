/*
 * Checks that resource ids are read from JSON only as whole numbers from 0 to 2^53−1, kept at full
 * 64-bit width, and that closing a resource acts on its exact id alone.
 */
#include <gtest/gtest.h>

#include "platform/app/resource_table.hpp"

namespace vevuru::platform {
namespace {

TEST(ResourceIds, AreReadInFullAndOnlyAsSafeWholeNumbers) {
  const struct {
    const char* json;
    std::optional<ResourceTable::Id> id;
  } cases[] = {
      {"1", 1},
      {"0", 0},
      {"4294967297", 4294967297},  // beyond 32 bits: not resource 1
      {"9007199254740991", 9007199254740991},
      {"9007199254740992", std::nullopt},  // 2^53: no longer exact in the page
      {"18446744073709551617", std::nullopt},
      {"-1", std::nullopt},
      {"1.5", std::nullopt},
      {"1.0", std::nullopt},
      {"1e3", std::nullopt},
      {"\"1\"", std::nullopt},
      {"true", std::nullopt},
      {"null", std::nullopt},
      {"[1]", std::nullopt},
  };
  for (const auto& c : cases) {
    // Each text is parsed as JSON first, so "\"1\"" reaches readResourceId as a string and "1.0"
    // as a floating-point number.
    EXPECT_EQ(readResourceId(nlohmann::json::parse(c.json)), c.id) << c.json;
  }
}

TEST(ResourceTable, ClosesOnlyTheResourceItNames) {
  ResourceTable table;
  const auto first = table.add(std::make_shared<Resource>());
  // Adding 2^32 leaves the low 32 bits equal to the first id, so a table comparing only those bits
  // would wrongly close it here.
  EXPECT_FALSE(table.close(first + (ResourceTable::Id{1} << 32)));
  EXPECT_NE(table.get(first), nullptr);
  EXPECT_TRUE(table.close(first));
  EXPECT_EQ(table.get(first), nullptr);
  // A second close of the same id finds nothing.
  EXPECT_FALSE(table.close(first));
}

}  // namespace
}  // namespace vevuru::platform
