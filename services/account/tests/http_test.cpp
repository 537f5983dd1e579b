// The HTTP layer as hostile or unusual clients meet it: pipelined requests, heads that never
// finish, faulty framing, absolute-form targets, connections left open, too many connections from
// one address and from all together.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <thread>

#include <boost/asio/write.hpp>
#include <boost/beast/http/read.hpp>

#include "account/process_limits.hpp"
#include "api_client.hpp"
#include "in_process_service.hpp"
#include "manual_clock.hpp"
#include "patience.hpp"
#include "raw_http.hpp"
#include "service_process.hpp"
#include "temp_dir.hpp"

namespace vevuru::account::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// The service's own bounds, as a client sees them.
constexpr std::size_t kConnectionsPerClient = 64;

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

// Each deadline is the program's own (10 s for a head, 5 s for an idle connection): what is
// checked is what ends each connection, not how soon.
TEST_F(HttpTest, SlowHeadsAndIdleConnectionsAreClosed) {
  struct Case {
    const char* name;
    std::string sent;  // the first bytes; silence follows
    bool trickle;      // then one more byte of a header every half second until it is answered
    int status;        // 0: closed without an answer
  };
  const std::string head = requestText("GET", "/auth/me");
  const std::string endless = "GET /auth/me HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Trickle: ";
  const std::vector<Case> cases = {
      {"nothing sent", "", false, 408},
      {"a head stopped halfway", head.substr(0, 20), false, 408},
      {"a head trickling", endless, true, 408},
      {"kept alive, then idle", head, false, 0},
  };
  // All at once: the deadlines run side by side.
  std::vector<std::unique_ptr<RawConnection>> connections;
  for (const Case& c : cases) {
    connections.push_back(std::make_unique<RawConnection>(url()));
    ASSERT_TRUE(connections.back()->send(c.sent));
  }
  // The head never ends, and bytes keep coming until the test has its answer: a deadline that a
  // byte put off would never pass.
  std::jthread trickler([&](std::stop_token stop) {
    while (!stop.stop_requested()) {
      std::this_thread::sleep_for(500ms);
      for (std::size_t c = 0; c < cases.size(); ++c) {
        if (cases[c].trickle) connections[c]->send("a");
      }
    }
  });
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    RawConnection& connection = *connections[i];
    const std::optional<RawAnswer> answer = connection.receive();
    ASSERT_TRUE(answer);
    if (c.status == 0) {
      EXPECT_EQ(answer->result_int(), 401) << "the request itself is answered";
      EXPECT_TRUE(answer->keep_alive());
    } else {
      EXPECT_EQ(answer->result_int(), c.status);
      EXPECT_EQ(json::parse(answer->body()).at("code"), "request_timeout");
      EXPECT_FALSE(answer->keep_alive());
    }
    EXPECT_EQ(connection.restUntilEnd(), "") << "closed with nothing more sent";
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

  // Closed before its request is read: an admitted one would answer it (401), or time it out.
  RawConnection excess(url(), client);
  excess.send(requestText("GET", "/auth/me"));
  EXPECT_EQ(excess.restUntilEnd(), "") << "closed without an answer";
  RawConnection otherClient(url(), clientAddress(1));
  otherClient.send(requestText("GET", "/auth/me"));
  const std::optional<RawAnswer> otherAnswer = otherClient.receive();
  ASSERT_TRUE(otherAnswer) << "another address is not limited";
  EXPECT_EQ(otherAnswer->result_int(), 401);

  open.pop_back();
  std::optional<RawAnswer> again;
  for (const auto end = std::chrono::steady_clock::now() + kPatience;
       !again && std::chrono::steady_clock::now() < end;) {
    // The service notices the closed connection a little after the test has closed it; until
    // then a new one is closed at once, unanswered.
    RawConnection next(url(), client);
    if (next.send(requestText("GET", "/auth/me"))) again = next.receive();
  }
  ASSERT_TRUE(again) << "a closed connection frees its place";
  EXPECT_EQ(again->result_int(), 401);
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

TEST_F(HttpTest, ARequestFramedFaultilyIsRefusedAndItsConnectionClosed) {
  const std::string body = R"({"email":"nobody@example.org","password":"long enough"})";
  std::ostringstream size;
  size << std::hex << body.size();
  const std::string chunked = size.str() + "\r\n" + body + "\r\n0\r\n\r\n";
  const auto request = [](const char* version, const std::string& framing) {
    return "POST /auth/login HTTP/" + std::string(version) +
           "\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" + framing + "\r\n";
  };
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"a transfer coding it does not know",
       request("1.1", "Transfer-Encoding: xchunked\r\n") + chunked},
      {"chunked not the last coding",
       request("1.1", "Transfer-Encoding: chunked, gzip\r\n") + chunked},
      {"a coding besides chunked",
       request("1.1", "Transfer-Encoding: gzip, chunked\r\n") + chunked},
      {"two transfer-coding fields",
       request("1.1", "Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n") + chunked},
      {"a transfer coding in HTTP/1.0", request("1.0", "Transfer-Encoding: chunked\r\n") + chunked},
      {"a chunk size that is no number",
       request("1.1", "Transfer-Encoding: chunked\r\n") + "zz\r\n" + body + "\r\n0\r\n\r\n"},
      {"a Content-Length that is no number", request("1.1", "Content-Length: 5x\r\n") + body},
      {"two Content-Lengths", request("1.1", "Content-Length: " + std::to_string(body.size()) +
                                                 "\r\nContent-Length: 3\r\n") +
                                  body},
      {"a Content-Length beside a transfer coding",
       request("1.1", "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n") + chunked},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawConnection connection(url());
    ASSERT_TRUE(connection.send(c.bytes));
    const std::optional<RawAnswer> answer = connection.receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->result_int(), 400);
    EXPECT_FALSE(answer->keep_alive());
    EXPECT_EQ(connection.restUntilEnd(), "") << "nothing after it is read as a request";
  }
}

// RFC 8259 allows no NUL in JSON text, and RFC 9112 (section 3.2) a request to one Host only,
// one that names a host, and a target in origin form, absolute form or, for OPTIONS, "*". Each
// such request is refused and nothing of it stored; what the RFCs allow is served.
TEST_F(HttpTest, FramingTheRfcsForbidIsRefusedAndNothingOfItIsStored) {
  ApiClient api(url());
  const SignedIn session = api.signUp(uniqueEmail());
  const std::string host = "Host: 127.0.0.1\r\n";
  // A favourite of `openingId` added with this target, these Host fields, this HTTP version and
  // these bytes after its JSON text.
  const auto favorite = [&](int openingId, std::string_view target, std::string_view hostFields,
                            std::string_view version = "1.1", std::string_view after = "") {
    const std::string body =
        json{{"openingId", openingId}, {"openingName", "Line"}, {"eco", "C20"}}.dump() +
        std::string(after);
    return "POST " + std::string(target) + " HTTP/" + std::string(version) + "\r\n" +
           std::string(hostFields) + "Authorization: Bearer " + session.accessToken +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
  };
  struct Case {
    const char* name;
    std::string bytes;
    int status;
    const char* code;  // of a refusal
  };
  const std::vector<Case> cases = {
      {"a NUL and more after the JSON text",
       favorite(1, "/favorites", host, "1.1", std::string_view("\0{}", 3)), 400, "invalid_json"},
      {"no Host", favorite(2, "/favorites", ""), 400, "bad_request"},
      {"two Host fields", favorite(3, "/favorites", host + host), 400, "bad_request"},
      {"a Host that names no host", favorite(4, "/favorites", "Host: a b/c\r\n"), 400,
       "bad_request"},
      {"a target without its leading slash", favorite(5, "favorites", host), 400, "bad_request"},
      {"a read without its leading slash", requestText("GET", "favorites", "", session.accessToken),
       400, "bad_request"},
      {"HTTP/1.0, which may leave out its Host", favorite(6, "/favorites", "", "1.0"), 201,
       nullptr},
      {"a Host with a port", favorite(7, "/favorites", "Host: 127.0.0.1:47821\r\n"), 201, nullptr},
      {"a Host in brackets", favorite(8, "/favorites", "Host: [::1]\r\n"), 201, nullptr},
      {"an empty Host", favorite(9, "/favorites", "Host:\r\n"), 201, nullptr},
      {"the asterisk form", "OPTIONS * HTTP/1.1\r\n" + host + "\r\n", 404, "not_found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawConnection connection(url());
    ASSERT_TRUE(connection.send(c.bytes));
    const std::optional<RawAnswer> answer = connection.receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->result_int(), c.status) << answer->body();
    if (c.code) {
      const json body = json::parse(answer->body(), nullptr, false);
      EXPECT_EQ(body.is_object() ? body.value("code", "") : "", c.code);
    }
  }
  const ApiReply list = api.get("/favorites", session.accessToken);
  std::vector<int> stored;
  for (const json& entry : list.body.at("favorites")) stored.push_back(entry.at("openingId"));
  EXPECT_EQ(stored, (std::vector<int>{6, 7, 8, 9}));
}

TEST_F(HttpTest, AnAbsoluteFormTargetIsAnsweredAsItsPath) {
  ApiClient api(url());
  const SignedIn session = api.signUp(uniqueEmail());
  api.post("/favorites", {{"openingId", 7}, {"openingName", "Line"}, {"eco", "C20"}},
           session.accessToken);
  const std::string authority = url().substr(std::string("http://").size());
  struct Case {
    std::string target;
    int status;
  };
  const std::vector<Case> cases = {
      {"/favorites", 200},
      {"http://" + authority + "/favorites", 200},
      {"HTTPS://" + authority + "/favorites?view=all", 200},
      {"http://" + authority, 404},
  };
  RawConnection connection(url());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    ASSERT_TRUE(connection.send(requestText("GET", c.target, "", session.accessToken)));
    const std::optional<RawAnswer> answer = connection.receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->result_int(), c.status);
    if (c.status == 200) {
      EXPECT_EQ(json::parse(answer->body()).at("favorites").size(), 1u);
    }
  }
}

// At the cap of all connections together, the one that has waited longest for its next request is
// closed to let a new client in, rather than the new client waiting in the listen queue until some
// connection ends. On the service in this process with a cap of four, one I/O thread (which takes
// each connection in, in the order they came, before it answers one that came later) and
// deadlines that never pass in a test: nothing but the cap closes a connection here.
TEST(ConnectionLimitTest, AtTheCapTheLongestIdleConnectionMakesRoom) {
  TempDir data;
  Options options = InProcessService::optionsFor(data.path());
  options.limits.ioThreads = 1;
  options.limits.connections = 4;
  options.limits.headDeadline = 1h;
  options.limits.idleLimit = 1h;
  ManualClock clock;
  InProcessService service(options, clock);
  const std::string question = requestText("GET", "/auth/me");
  const auto answered = [&](RawConnection& connection) {
    const std::optional<RawAnswer> answer =
        connection.send(question) ? connection.receive() : std::nullopt;
    return answer && answer->result_int() == 401;
  };

  // Idle from their answer (kept alive) or their start (silent), in this order.
  RawConnection first(service.url(), clientAddress(0));
  ASSERT_TRUE(answered(first));
  RawConnection silent(service.url(), clientAddress(1));
  RawConnection silentToo(service.url(), clientAddress(2));
  RawConnection last(service.url(), clientAddress(3));
  ASSERT_TRUE(answered(last)) << "the four are in";

  RawConnection newcomer(service.url(), clientAddress(4));
  ASSERT_TRUE(answered(newcomer)) << "the fifth is served";
  EXPECT_EQ(first.restUntilEnd(), "") << "the connection idle longest made room";
  EXPECT_TRUE(answered(last)) << "the others are open";

  RawConnection another(service.url(), clientAddress(5));
  ASSERT_TRUE(answered(another));
  EXPECT_EQ(silent.restUntilEnd(), "") << "idle longest now";
  EXPECT_TRUE(answered(silentToo));
  EXPECT_TRUE(answered(newcomer));
}

// The program's own cap, from the open-file limit a small server is often given: with more
// connections than it allows descriptors, a new client is still served and the connection that
// has waited longest is the one closed.
TEST(ConnectionLimitTest, ANewClientIsServedWhenTheOpenFilesRunOut) {
  constexpr rlim_t kOpenFiles = 4096;
  constexpr std::size_t kKeptAlive = 2000;  // each asked one thing first
  constexpr std::size_t kSilent = 2300;     // together more than the limit
  constexpr std::size_t kPerAddress = 60;   // within the cap per client
  raiseOpenFileLimit();
  TempDir data;
  ServiceProcess service(data.path(), {}, {}, kOpenFiles);
  const std::string question = requestText("GET", "/auth/me");

  // The connection idle longest, watched; the others are bare sockets, a descriptor each. The
  // silent ones come first: a kept-alive one answered after them shows that the service has taken
  // them in, rather than leaving them in the accept queue ahead of the new client.
  RawConnection first(service.url(), clientAddress(0));
  ASSERT_TRUE(first.send(question));
  ASSERT_TRUE(first.receive());
  boost::asio::io_context io;
  std::vector<boost::asio::ip::tcp::socket> held;
  for (std::size_t i = 1; i < kKeptAlive + kSilent; ++i) {
    boost::asio::ip::tcp::socket& socket = held.emplace_back(io);
    socket.open(boost::asio::ip::tcp::v4());
    socket.bind({boost::asio::ip::make_address(clientAddress(i / kPerAddress)), 0});
    socket.connect(endpointOf(service.url()));
    if (i > kSilent) {
      boost::asio::write(socket, boost::asio::buffer(question));
      boost::beast::flat_buffer buffer;
      RawAnswer answer;
      boost::beast::http::read(socket, buffer, answer);
    }
  }

  RawConnection newcomer(service.url(), clientAddress(kKeptAlive + kSilent));
  ASSERT_TRUE(newcomer.send(question));
  const std::optional<RawAnswer> answer = newcomer.receive();
  ASSERT_TRUE(answer) << "the new client is answered";
  EXPECT_EQ(answer->result_int(), 401);
  EXPECT_EQ(first.restUntilEnd(), "") << "the connection idle longest made room";
}

}  // namespace
}  // namespace vevuru::account::testing
