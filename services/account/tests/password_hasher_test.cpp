// The hash queue: a request that costs a hash takes a place among those running and waiting, and
// past the last place it is refused at once with 503 and Retry-After, on the hasher and in the
// service. The hashes here are the test's own, which wait until the test lets each through: what
// is running and waiting is so by construction.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <semaphore>
#include <string>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <nlohmann/json.hpp>

#include "account/password_hasher.hpp"
#include "account/request_failure.hpp"
#include "api_client.hpp"
#include "in_process_service.hpp"
#include "manual_clock.hpp"
#include "raw_http.hpp"
#include "temp_dir.hpp"

namespace vevuru::account {
namespace {

namespace asio = boost::asio;

// Hashes that each begin by saying so and then wait for the test to let them through.
struct HeldHashes {
  std::counting_semaphore<16> begun{0};
  std::counting_semaphore<16> through{0};

  PasswordHasher::Hashing hashing() {
    return {[this](std::string_view password) {
              begun.release();
              through.acquire();
              return "hash of " + std::string(password);
            },
            [this](std::string_view hash, std::string_view password) {
              begun.release();
              through.acquire();
              return hash == "hash of " + std::string(password);
            }};
  }
};

// A place taken, kept where the test can hold it.
struct Place {
  explicit Place(PasswordHasher& hasher) : slot(hasher.reserve()) {}
  PasswordHasher::Slot slot;
};

// The status, code and Retry-After of a reservation refused; 0 when it was not.
int refusal(PasswordHasher& hasher) {
  try {
    Place place(hasher);
    return 0;
  } catch (const RequestFailure& failure) {
    EXPECT_EQ(failure.code(), "server_busy");
    EXPECT_EQ(failure.retryAfterSeconds(), 5);
    return failure.status();
  }
}

class PasswordHasherTest : public ::testing::Test {
 protected:
  ~PasswordHasherTest() override {
    working_.reset();
    loop_.join();
  }

  // Hashes on the hasher's pool, awaited from a coroutine of the test's event loop as a
  // connection awaits it; the future is ready once the awaiting coroutine has its result.
  std::future<std::string> hash(PasswordHasher& hasher, Place& place, std::string_view password) {
    auto result = std::make_shared<std::promise<std::string>>();
    std::future<std::string> ready = result->get_future();
    asio::co_spawn(io_, hasher.hash(place.slot, password),
                   [result](std::exception_ptr error, std::string hashed) {
                     if (error) {
                       result->set_exception(error);
                     } else {
                       result->set_value(std::move(hashed));
                     }
                   });
    return ready;
  }

  asio::io_context io_;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> working_{
      asio::make_work_guard(io_)};
  std::thread loop_{[this] { io_.run(); }};
};

TEST_F(PasswordHasherTest, PastItsPlacesARequestIsRefusedAtOnceUntilAHashIsDone) {
  HeldHashes hashes;
  // One thread and one waiting place for it: two places.
  PasswordHasher hasher(1, 1, hashes.hashing());
  ASSERT_EQ(hasher.places(), 2u);

  auto running = std::make_unique<Place>(hasher);
  auto waiting = std::make_unique<Place>(hasher);
  EXPECT_EQ(refusal(hasher), 503) << "both places are taken before any hash begins";
  EXPECT_EQ(hasher.taken(), 2u) << "a refusal takes no place";

  std::future<std::string> first = hash(hasher, *running, "one");
  hashes.begun.acquire();  // the first is hashing, on the one thread
  std::future<std::string> second = hash(hasher, *waiting, "two");
  EXPECT_EQ(refusal(hasher), 503) << "one hashing, one waiting for the thread";

  hashes.through.release();
  EXPECT_EQ(first.get(), "hash of one");
  EXPECT_EQ(hasher.taken(), 1u) << "the place is given back with the hash, before the answer";
  auto next = std::make_unique<Place>(hasher);
  EXPECT_EQ(refusal(hasher), 503);

  hashes.begun.acquire();  // the second hashes once the thread is free
  hashes.through.release();
  EXPECT_EQ(second.get(), "hash of two");
  next.reset();
  EXPECT_EQ(hasher.taken(), 0u);
  EXPECT_EQ(refusal(hasher), 0);
  hasher.join();
}

TEST_F(PasswordHasherTest, ThePlacesAreTheThreadsAndTheirWaitingPlaces) {
  struct Case {
    unsigned threads;
    unsigned waitingPerThread;
    std::size_t places;
  };
  for (const Case& c : {Case{1, 0, 1}, Case{2, 0, 2}, Case{2, 32, 66}, Case{3, 4, 15}}) {
    SCOPED_TRACE(std::to_string(c.threads) + " threads, " + std::to_string(c.waitingPerThread) +
                 " waiting each");
    PasswordHasher hasher(c.threads, c.waitingPerThread);
    EXPECT_EQ(hasher.places(), c.places);
    std::vector<std::unique_ptr<Place>> taken;
    for (std::size_t i = 0; i < c.places; ++i) taken.push_back(std::make_unique<Place>(hasher));
    EXPECT_EQ(refusal(hasher), 503);
    taken.pop_back();
    EXPECT_EQ(refusal(hasher), 0);
  }
}

// The service with two hash threads and no waiting place. Once two sign-ins are being hashed,
// every sign-in more is refused, each answered while both hashes are still held; once they are let
// through, their places are free again.
TEST(HashQueueInTheServiceTest, PastTheLastPlaceASignInIsRefusedBeforeAnyHashEnds) {
  HeldHashes hashes;
  testing::TempDir data;
  testing::ManualClock clock;
  Options options = testing::InProcessService::optionsFor(data.path());
  options.limits.hashThreads = 2;
  options.limits.hashWaitingPerThread = 0;
  testing::InProcessService service(options, clock, hashes.hashing());
  // Lets whatever is still held through before the service stops, however the test ends.
  struct LetThrough {
    HeldHashes& hashes;
    ~LetThrough() { hashes.through.release(4); }
  } letThrough{hashes};
  // A sign-in for an unknown address, which is hashed all the same, from a client of its own.
  std::size_t clients = 0;
  const auto signIn = [&] {
    auto connection =
        std::make_unique<testing::RawConnection>(service.url(), testing::clientAddress(clients++));
    const nlohmann::json body = {{"email", testing::uniqueEmail()}, {"password", "correct horse"}};
    EXPECT_TRUE(connection->send(testing::requestText("POST", "/auth/login", body.dump())));
    return connection;
  };

  std::vector<std::unique_ptr<testing::RawConnection>> hashed;
  for (int i = 0; i < 2; ++i) {
    hashed.push_back(signIn());
    hashes.begun.acquire();
  }
  for (int i = 0; i < 5; ++i) {
    const std::optional<testing::RawAnswer> refused = signIn()->receive();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->result_int(), 503);
    EXPECT_EQ((*refused)[boost::beast::http::field::retry_after], "5");
  }

  hashes.through.release(2);
  for (const auto& connection : hashed) {
    const std::optional<testing::RawAnswer> answer = connection->receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->result_int(), 401);
  }
  const auto next = signIn();
  hashes.begun.acquire();
  hashes.through.release();
  const std::optional<testing::RawAnswer> answer = next->receive();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->result_int(), 401) << "a place is free again";
}

}  // namespace
}  // namespace vevuru::account
