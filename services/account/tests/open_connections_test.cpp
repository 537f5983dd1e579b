// The table of open connections: the cap per client address, and at the cap of all together the
// connection that has waited longest for its next request closed to make room for a new one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/open_connections.hpp"

namespace vevuru::account {
namespace {

// A connection that records what the table asked of it.
class Recorded final : public OpenConnections::Member {
 public:
  void evict() override { ++evictions; }
  void stop() override { ++stops; }
  int evictions = 0;
  int stops = 0;
};

std::shared_ptr<Recorded> connection() { return std::make_shared<Recorded>(); }

TEST(OpenConnectionsTest, AClientHasAtMostItsCap) {
  OpenConnections table(2, 100);
  const auto a = connection();
  const auto b = connection();
  const auto c = connection();
  EXPECT_TRUE(table.admit(a, "10.0.0.1"));
  EXPECT_TRUE(table.admit(b, "10.0.0.1"));
  EXPECT_FALSE(table.admit(c, "10.0.0.1")) << "the client's third";
  EXPECT_TRUE(table.admit(c, "10.0.0.2")) << "another client";
  table.leave(*a);
  const auto d = connection();
  EXPECT_TRUE(table.admit(d, "10.0.0.1")) << "a connection that ended frees its place";
}

TEST(OpenConnectionsTest, AtTheCapTheLongestIdleIsClosedForANewOne) {
  OpenConnections table(10, 3);
  std::vector<std::shared_ptr<Recorded>> open = {connection(), connection(), connection()};
  for (std::size_t i = 0; i < open.size(); ++i) {
    ASSERT_TRUE(table.admit(open[i], "10.0.0." + std::to_string(i)));
  }
  // Idle from now on in the order 1, 0; 2 is answering a request.
  ASSERT_TRUE(table.waiting(open[1]));
  ASSERT_TRUE(table.waiting(open[0]));

  const auto newcomer = connection();
  EXPECT_TRUE(table.admit(newcomer, "10.0.0.9"));
  EXPECT_EQ(open[1]->evictions, 1) << "idle longest";
  EXPECT_EQ(open[0]->evictions, 0);
  EXPECT_EQ(open[2]->evictions, 0);

  // The evicted one is gone from the idle list at once: the next newcomer closes the next.
  const auto second = connection();
  EXPECT_TRUE(table.admit(second, "10.0.0.9"));
  EXPECT_EQ(open[0]->evictions, 1);
  EXPECT_EQ(open[1]->evictions, 1);

  // Nothing idle is left to close (2 is busy, the newcomers have not waited yet).
  const auto refused = connection();
  EXPECT_FALSE(table.admit(refused, "10.0.0.8"));
  EXPECT_EQ(open[2]->evictions, 0);

  // A request that began to arrive takes its connection off the idle list.
  ASSERT_TRUE(table.waiting(newcomer));
  table.arriving(*newcomer);
  EXPECT_FALSE(table.admit(refused, "10.0.0.8"));
  EXPECT_EQ(newcomer->evictions, 0);

  // The evicted ones count until they have closed and left; a place freed is taken at once.
  table.leave(*open[0]);
  table.leave(*open[1]);
  EXPECT_FALSE(table.admit(refused, "10.0.0.8")) << "three open, none idle";
  table.leave(*open[2]);
  EXPECT_TRUE(table.admit(refused, "10.0.0.8"));
}

TEST(OpenConnectionsTest, AStopAsksEveryOpenConnectionAndTakesNoMore) {
  OpenConnections table(10, 10);
  const auto idle = connection();
  const auto busy = connection();
  ASSERT_TRUE(table.admit(idle, "10.0.0.1"));
  ASSERT_TRUE(table.admit(busy, "10.0.0.1"));
  ASSERT_TRUE(table.waiting(idle));
  table.stop();
  EXPECT_TRUE(table.stopping());
  EXPECT_EQ(idle->stops, 1);
  EXPECT_EQ(busy->stops, 1);
  EXPECT_FALSE(table.admit(connection(), "10.0.0.2"));
  EXPECT_FALSE(table.waiting(busy)) << "a connection done with its answer closes instead";
}

TEST(OpenConnectionsTest, TheTotalKeepsAReserveOfOpenFiles) {
  EXPECT_EQ(OpenConnections::totalFor(4096), 3840u);
  EXPECT_EQ(OpenConnections::totalFor(513), 257u);
  EXPECT_EQ(OpenConnections::totalFor(512), 256u);
  EXPECT_EQ(OpenConnections::totalFor(128), 64u);
}

}  // namespace
}  // namespace vevuru::account
