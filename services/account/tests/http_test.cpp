// The HTTP layer as hostile or unusual clients meet it: pipelined requests, heads that never
// finish, connections left open, too many connections from one address.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "account/process_limits.hpp"
#include "api_client.hpp"
#include "raw_http.hpp"
#include "service_process.hpp"
#include "temp_dir.hpp"

namespace vevuru::account::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// The service's own bounds, as a client sees them.
constexpr std::size_t kConnectionsPerClient = 64;
constexpr auto kHeadDeadline = 10s;
constexpr auto kIdleLimit = 5s;

class HttpTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Hostile connections need more descriptors than a test process gets by default.
    raiseOpenFileLimit();
    data_ = std::make_unique<TempDir>();
    service_ = std::make_unique<ServiceProcess>(data_->path());
  }
  static void TearDownTestSuite() {
    service_.reset();
    data_.reset();
  }

  const std::string& url() const { return service_->url(); }

  static std::unique_ptr<TempDir> data_;
  static std::unique_ptr<ServiceProcess> service_;
};

std::unique_ptr<TempDir> HttpTest::data_;
std::unique_ptr<ServiceProcess> HttpTest::service_;

TEST_F(HttpTest, PipelinedRequestsAreAllExecutedAndAnsweredInOrder) {
  ApiClient api(url());
  const SignedIn session = api.signUp(uniqueEmail());
  std::string pipeline;
  for (int id = 1; id <= 9; ++id) {
    const json favorite = {{"openingId", id}, {"openingName", "Line"}, {"eco", "C20"}};
    pipeline += requestText("POST", "/favorites", favorite.dump(), session.accessToken);
  }
  pipeline += requestText("GET", "/favorites", "", session.accessToken);

  RawConnection connection(url());
  ASSERT_TRUE(connection.send(pipeline));
  for (int id = 1; id <= 9; ++id) {
    const std::optional<RawAnswer> answer = connection.receive();
    ASSERT_TRUE(answer) << "answer " << id;
    EXPECT_EQ(answer->result_int(), 201);
    EXPECT_EQ(json::parse(answer->body()).at("favorite").at("openingId"), id);
  }
  const std::optional<RawAnswer> list = connection.receive();
  ASSERT_TRUE(list);
  EXPECT_EQ(json::parse(list->body()).at("favorites").size(), 9u);
}

TEST_F(HttpTest, SlowHeadsAndIdleConnectionsAreClosed) {
  struct Case {
    const char* name;
    std::string sent;  // the first bytes; silence follows
    bool trickle;      // then one more byte a second, never the end of the head
    int status;        // 0: closed without an answer
    std::chrono::seconds bound;
  };
  const std::string head = requestText("GET", "/auth/me");
  const std::vector<Case> cases = {
      {"nothing sent", "", false, 408, kHeadDeadline},
      {"a head stopped halfway", head.substr(0, 20), false, 408, kHeadDeadline},
      {"a head one byte a second", head.substr(0, 1), true, 408, kHeadDeadline},
      {"kept alive, then idle", head, false, 0, kIdleLimit},
  };
  // All at once: the deadlines run side by side.
  std::vector<std::unique_ptr<RawConnection>> connections;
  for (const Case& c : cases) {
    connections.push_back(std::make_unique<RawConnection>(url()));
    ASSERT_TRUE(connections.back()->send(c.sent));
  }
  // Never the whole head: its blank line stays unsent.
  std::jthread trickler([&](std::stop_token stop) {
    for (std::size_t i = 1; !stop.stop_requested() && i < head.size() - 2; ++i) {
      std::this_thread::sleep_for(1s);
      for (std::size_t c = 0; c < cases.size(); ++c) {
        if (cases[c].trickle) connections[c]->send(head.substr(i, 1));
      }
    }
  });
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    RawConnection& connection = *connections[i];
    if (c.status == 0) {
      const std::optional<RawAnswer> first = connection.receive();
      ASSERT_TRUE(first) << "the request itself is answered";
      EXPECT_EQ(first->result_int(), 401);
    } else {
      const std::optional<RawAnswer> answer = connection.receive(c.bound + 5s);
      ASSERT_TRUE(answer);
      EXPECT_EQ(answer->result_int(), c.status);
      EXPECT_EQ(json::parse(answer->body()).at("code"), "request_timeout");
    }
    EXPECT_TRUE(connection.endsWithin(c.bound + 5s));
  }
}

TEST_F(HttpTest, AClientsConnectionsBeyondItsCapAreRefusedAtOnce) {
  const std::string client = clientAddress(0);
  std::vector<std::unique_ptr<RawConnection>> open;
  for (std::size_t i = 0; i < kConnectionsPerClient; ++i) {
    open.push_back(std::make_unique<RawConnection>(url(), client));
  }
  // The last one is answered: all of the client's connections are in.
  ASSERT_TRUE(open.back()->send(requestText("GET", "/auth/me")));
  ASSERT_TRUE(open.back()->receive());

  RawConnection excess(url(), client);
  EXPECT_TRUE(excess.endsWithin(2s)) << "closed without waiting for a request";
  RawConnection otherClient(url(), clientAddress(1));
  otherClient.send(requestText("GET", "/auth/me"));
  const std::optional<RawAnswer> otherAnswer = otherClient.receive();
  ASSERT_TRUE(otherAnswer) << "another address is not limited";
  EXPECT_EQ(otherAnswer->result_int(), 401);

  open.pop_back();
  std::optional<RawAnswer> again;
  for (int attempt = 0; attempt < 50 && !again; ++attempt) {
    // The service notices the closed connection shortly after the test has closed it.
    RawConnection next(url(), client);
    if (next.send(requestText("GET", "/auth/me"))) again = next.receive(200ms);
  }
  ASSERT_TRUE(again) << "a closed connection frees its place";
}

TEST_F(HttpTest, ANormalClientIsServedBesideHostileConnections) {
  constexpr std::size_t kTricklers = 300;
  constexpr std::size_t kIdle = 600;
  const std::string head = requestText("GET", "/auth/me");
  std::vector<std::unique_ptr<RawConnection>> hostile;
  for (std::size_t i = 0; i < kTricklers + kIdle; ++i) {
    // Spread over addresses so that the per-client cap admits them all.
    hostile.push_back(std::make_unique<RawConnection>(url(), clientAddress(i / 50)));
    hostile.back()->send(i < kTricklers ? head.substr(0, 1) : head);
  }

  ApiClient api(url());
  const SignedIn session = api.signUp(uniqueEmail());
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(api.get("/favorites", session.accessToken).status, 200) << "request " << i;
    ASSERT_EQ(api.post("/favorites", {{"openingId", i + 1}, {"openingName", "L"}, {"eco", "A00"}},
                       session.accessToken)
                  .status,
              201)
        << "request " << i;
  }
}

}  // namespace
}  // namespace vevuru::account::testing
