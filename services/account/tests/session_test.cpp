// Sessions: access-token expiry, refresh-token rotation and reuse, sign-out, password reset, the
// rate limits of sign-in, reset requests and refreshes, and sign-ins past a full queue of password
// hashes.
// What turns on time runs on the service in the test's own process, on a clock the test moves.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "api_client.hpp"
#include "in_process_service.hpp"
#include "on_test_clock.hpp"
#include "outbox.hpp"
#include "patience.hpp"
#include "raw_http.hpp"
#include "service_process.hpp"
#include "temp_dir.hpp"

namespace vevuru::account::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

TEST(SessionTest, AnAccessTokenExpiresAndARefreshRenewsIt) {
  OnTestClock run([](Options& options) { options.accessTokenLifetime = 2s; });
  ApiClient api(run.service->url());
  const SignedIn session = api.signUp(uniqueEmail());
  // Found in the database, then in the access cache, which keeps it to its expiry only.
  EXPECT_EQ(api.get("/auth/me", session.accessToken).status, 200);
  run.clock.advance(2s - 1ms);
  EXPECT_EQ(api.get("/favorites", session.accessToken).status, 200) << "its last millisecond";

  run.clock.advance(1ms);
  const ApiReply expired = api.get("/favorites", session.accessToken);
  EXPECT_EQ(expired.status, 401);
  EXPECT_EQ(expired.code(), "unauthorized");
  EXPECT_EQ(api.get("/auth/me", session.accessToken).status, 401) << "the cache let it go too";

  const ApiReply renewed = api.refresh(session.refreshToken);
  ASSERT_EQ(renewed.status, 200);
  const std::string access = renewed.body.at("accessToken");
  EXPECT_EQ(api.get("/favorites", access).status, 200);
  run.clock.advance(2s);
  EXPECT_EQ(api.get("/favorites", access).status, 401) << "the new one lives as long";
}

TEST(SessionTest, ARefreshTokenAndAResetLinkExpireOnTheServicesClock) {
  OnTestClock run;
  ApiClient api(run.service->url());
  const std::string email = uniqueEmail();
  const SignedIn session = api.signUp(email);
  ASSERT_EQ(api.post("/auth/forgot-password", {{"email", email}}).status, 204);
  const std::vector<std::string> messages = mailed(run.data.path() / "outbox.txt", 1);
  ASSERT_EQ(messages.size(), 1u);
  const std::string token = resetTokenOf(messages[0]);

  // A reset link lives for an hour, a refresh token for 30 days.
  run.clock.advance(1h);
  const ApiReply reset =
      api.post("/auth/reset-password", {{"token", token}, {"password", "battery staple"}});
  EXPECT_EQ(reset.status, 400);
  EXPECT_EQ(reset.code(), "invalid_reset_token");
  run.clock.advance(std::chrono::hours(30 * 24) - 1h - 1ms);
  const ApiReply renewed = api.refresh(session.refreshToken);
  ASSERT_EQ(renewed.status, 200) << "its last millisecond";
  const std::string next = renewed.body.at("refreshToken");

  run.clock.advance(std::chrono::hours(30 * 24));
  const ApiReply expired = api.refresh(next);
  EXPECT_EQ(expired.status, 401);
  EXPECT_EQ(expired.code(), "invalid_refresh_token");
}

TEST(SessionTest, TheLimitsWindowsEndOnTheServicesClock) {
  OnTestClock run;
  ApiClient api(run.service->url());
  const std::string email = uniqueEmail();
  api.signUp(email);
  const json wrong = {{"email", email}, {"password", "wrong horse"}};
  for (int i = 0; i < 20; ++i) ASSERT_EQ(api.post("/auth/login", wrong).status, 401) << i + 1;
  EXPECT_EQ(api.post("/auth/login", wrong).status, 429);
  run.clock.advance(15min - 1ms);
  EXPECT_EQ(api.post("/auth/login", wrong).status, 429) << "the window's last millisecond";
  run.clock.advance(1ms);
  EXPECT_EQ(api.post("/auth/login", wrong).status, 401) << "a new window";
  EXPECT_EQ(api.post("/auth/login", {{"email", email}, {"password", "correct horse"}}).status, 200);
}

TEST(SessionTest, RefreshRotatesAndASpentTokenEndsTheWholeSession) {
  TempDir data;
  ServiceProcess service(data.path(), {"--refresh-grace", "0"});
  ApiClient api(service.url());
  const std::string email = uniqueEmail();
  const SignedIn first = api.signUp(email);
  const SignedIn second = api.signIn(email);

  const ApiReply rotated = api.refresh(first.refreshToken);
  ASSERT_EQ(rotated.status, 200);
  const std::string newAccess = rotated.body.at("accessToken");
  const std::string newRefresh = rotated.body.at("refreshToken");
  EXPECT_NE(newRefresh, first.refreshToken);
  EXPECT_NE(newAccess, first.accessToken);
  EXPECT_EQ(api.get("/auth/me", newAccess).status, 200);

  const ApiReply reused = api.refresh(first.refreshToken);
  EXPECT_EQ(reused.status, 401);
  EXPECT_EQ(reused.code(), "refresh_token_reused");
  struct Case {
    const char* name;
    int status;
    ApiReply reply;
  };
  const std::vector<Case> cases = {
      {"the newest refresh token", 401, api.refresh(newRefresh)},
      {"the newest access token", 401, api.get("/auth/me", newAccess)},
      {"the first access token", 401, api.get("/auth/me", first.accessToken)},
      {"another session's access token", 200, api.get("/auth/me", second.accessToken)},
      {"another session's refresh token", 200, api.refresh(second.refreshToken)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.reply.status, c.status) << c.name;
}

TEST(SessionTest, ARefreshTokenBackWithinTheGraceGetsAPairInPlaceOfALostOne) {
  constexpr auto kGrace = std::chrono::seconds(3);
  OnTestClock run([&](Options& options) { options.refreshGrace = kGrace; });
  ApiClient api(run.service->url());
  // How the pair of the first refresh was used before the token came back.
  enum class Use { None, ItsRefreshToken, ItsAccessToken };
  struct Case {
    const char* name;
    Use use;
    std::chrono::milliseconds after;  // from the first refresh to the token coming back
    int status;                       // of the token coming back
  };
  const std::vector<Case> cases = {
      {"the answer was lost", Use::None, 0ms, 200},
      {"back at the end of the grace", Use::None, kGrace, 200},
      {"back after the grace", Use::None, kGrace + 1ms, 401},
      {"back after its successor's refresh token was used", Use::ItsRefreshToken, 0ms, 401},
      {"back after its successor's access token was used", Use::ItsAccessToken, 0ms, 401},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SignedIn session = api.signUp(uniqueEmail());
    const ApiReply first = api.refresh(session.refreshToken);
    ASSERT_EQ(first.status, 200);
    const std::string lostAccess = first.body.at("accessToken");
    const std::string lostRefresh = first.body.at("refreshToken");
    std::string newest = lostRefresh;
    if (c.use == Use::ItsRefreshToken) newest = api.refresh(lostRefresh).body.at("refreshToken");
    if (c.use == Use::ItsAccessToken) {
      ASSERT_EQ(api.get("/auth/me", lostAccess).status, 200);
    }
    run.clock.advance(c.after);

    const ApiReply back = api.refresh(session.refreshToken);
    EXPECT_EQ(back.status, c.status) << back.body.dump();
    if (back.status == 200) {
      EXPECT_EQ(api.get("/auth/me", lostAccess).status, 401) << "the lost pair dies whole";
      const std::string access = back.body.at("accessToken");
      EXPECT_EQ(api.get("/auth/me", access).status, 200);
      const ApiReply renewed = api.refresh(back.body.at("refreshToken"));
      ASSERT_EQ(renewed.status, 200) << "the session goes on";
      // Whoever offers the pair that was replaced holds a copy: the session ends.
      EXPECT_EQ(api.refresh(lostRefresh).code(), "refresh_token_reused");
      EXPECT_EQ(api.refresh(renewed.body.at("refreshToken")).status, 401);
    } else {
      EXPECT_EQ(back.code(), "refresh_token_reused");
      EXPECT_EQ(api.refresh(newest).status, 401) << "the whole session ended";
      EXPECT_EQ(api.get("/auth/me", lostAccess).status, 401);
    }
  }
}

// On the test's clock, which stands still: every repeat comes within the grace, however long the
// machine takes to answer them.
TEST(SessionTest, RacingRepeatsOfARefreshLeaveOnePairAlive) {
  constexpr int kRepeats = 10;
  OnTestClock run;
  InProcessService& service = *run.service;
  ApiClient api(service.url());
  const SignedIn session = api.signUp(uniqueEmail());
  std::vector<ApiReply> replies(kRepeats);
  {
    std::vector<std::jthread> racers;
    for (ApiReply& reply : replies) {
      racers.emplace_back([&] {
        ApiClient own(service.url());
        reply = own.refresh(session.refreshToken);
      });
    }
  }
  int alive = 0;
  for (const ApiReply& reply : replies) {
    ASSERT_EQ(reply.status, 200) << "each repeat is within the grace, its predecessor unused";
    alive += api.get("/auth/me", reply.body.at("accessToken")).status == 200 ? 1 : 0;
  }
  EXPECT_EQ(alive, 1);
}

// A session past its refreshes for an access token's lifetime is refused, and only it; a copy of
// a spent token is still caught, and the refused token is good once the window has passed.
TEST(SessionTest, ASessionRefreshesAtMostItsLimitInAnAccessTokensLifetime) {
  constexpr std::size_t kRefreshes = 3;
  constexpr auto kLifetime = 1min;
  OnTestClock run([&](Options& options) {
    options.accessTokenLifetime = kLifetime;
    options.limits.refreshesPerAccessLifetime = kRefreshes;
  });
  ApiClient api(run.service->url());
  // Each refreshed up to its limit, its tokens in the order they were issued.
  const auto refreshedToItsLimit = [&] {
    std::vector<std::string> tokens = {api.signUp(uniqueEmail()).refreshToken};
    for (std::size_t i = 0; i < kRefreshes; ++i) {
      const ApiReply renewed = api.refresh(tokens.back());
      EXPECT_EQ(renewed.status, 200) << "refresh " << i + 1;
      tokens.push_back(renewed.body.value("refreshToken", ""));
    }
    return tokens;
  };
  const std::vector<std::string> limited = refreshedToItsLimit();
  const ApiReply refused = api.refresh(limited.back());
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(refused.code(), "too_many_refreshes");
  EXPECT_EQ(api.refresh(api.signUp(uniqueEmail()).refreshToken).status, 200)
      << "another session is not limited";

  const std::vector<std::string> copied = refreshedToItsLimit();
  EXPECT_EQ(api.refresh(copied.front()).code(), "refresh_token_reused")
      << "a spent token offered past the limit still ends its session";
  EXPECT_EQ(api.refresh(copied.back()).status, 401);

  run.clock.advance(kLifetime - 1ms);
  EXPECT_EQ(api.refresh(limited.back()).status, 429) << "the window's last millisecond";
  run.clock.advance(1ms);
  EXPECT_EQ(api.refresh(limited.back()).status, 200) << "a new window, the token unspent";
}

TEST(SessionTest, SignOutEndsOnlyItsOwnSession) {
  TempDir data;
  ServiceProcess service(data.path());
  ApiClient api(service.url());
  const std::string email = uniqueEmail();
  const SignedIn leaving = api.signUp(email);
  const SignedIn staying = api.signIn(email);
  // Both in use before: what the service keeps of a token it has seen must not outlive it.
  EXPECT_EQ(api.get("/auth/me", leaving.accessToken).status, 200);
  EXPECT_EQ(api.get("/auth/me", staying.accessToken).status, 200);

  EXPECT_EQ(api.post("/auth/logout", {{"refreshToken", leaving.refreshToken}}).status, 204);
  EXPECT_EQ(api.get("/auth/me", leaving.accessToken).status, 401);
  EXPECT_EQ(api.refresh(leaving.refreshToken).status, 401);
  EXPECT_EQ(api.get("/auth/me", staying.accessToken).status, 200);
  EXPECT_EQ(api.refresh(staying.refreshToken).status, 200);
}

TEST(SessionTest, APasswordIsResetOnceThroughTheLinkInTheOutbox) {
  TempDir data;
  const std::string pageUrl = "http://127.0.0.1:5173/index.html";
  ServiceProcess service(data.path(), {"--page-url", pageUrl});
  ApiClient api(service.url());
  const std::string email = uniqueEmail();
  const SignedIn before = api.signUp(email);
  ASSERT_EQ(api.get("/auth/me", before.accessToken).status, 200);  // in use before the reset
  const std::filesystem::path outbox = data.path() / "outbox.txt";

  EXPECT_EQ(api.post("/auth/forgot-password", {{"email", uniqueEmail()}}).status, 204);
  ASSERT_EQ(api.post("/auth/forgot-password", {{"email", email}}).status, 204);
  ASSERT_EQ(api.post("/auth/forgot-password", {{"email", email}}).status, 204);
  // Links are written in the order they were asked for: once the later two are in, the unknown
  // address's request is done and wrote nothing.
  const std::vector<std::string> messages = mailed(outbox, 2);
  ASSERT_EQ(messages.size(), 2u);
  const std::string prefix = email + " " + pageUrl + "?reset_token=";
  for (const std::string& message : messages) ASSERT_TRUE(message.starts_with(prefix)) << message;
  const std::string older = messages[0].substr(prefix.size());
  const std::string token = messages[1].substr(prefix.size());
  EXPECT_GE(token.size(), 43u) << "at least 256 bits";

  const json reset = {{"token", token}, {"password", "battery staple"}};
  EXPECT_EQ(api.post("/auth/reset-password", reset).status, 204);
  struct Case {
    const char* name;
    ApiReply reply;
    int status;
  };
  const std::vector<Case> cases = {
      {"the same link again", api.post("/auth/reset-password", reset), 400},
      {"the older link",
       api.post("/auth/reset-password", {{"token", older}, {"password", "x y z w v"}}), 400},
      {"the old password",
       api.post("/auth/login", {{"email", email}, {"password", "correct horse"}}), 401},
      {"a session from before", api.refresh(before.refreshToken), 401},
      {"an access token from before", api.get("/auth/me", before.accessToken), 401},
      {"the new password",
       api.post("/auth/login", {{"email", email}, {"password", "battery staple"}}), 200},
  };
  for (const Case& c : cases) EXPECT_EQ(c.reply.status, c.status) << c.name;
}

TEST(SessionTest, SignInSignUpAndResetRequestsAreLimitedPerAddress) {
  TempDir data;
  ServiceProcess service(data.path());
  ApiClient api(service.url());
  struct Case {
    const char* name;
    const char* path;
    std::size_t admitted;
    int status;       // of an admitted request
    int otherStatus;  // of a request for another address
    json (*body)(const std::string& email);
  };
  const std::vector<Case> cases = {
      {"sign-in", "/auth/login", 20, 401, 401,
       [](const std::string& email) {
         return json{{"email", email}, {"password", "wrong horse"}};
       }},
      // The account's own sign-up was the first of its address's 20.
      {"sign-up", "/auth/register", 19, 409, 201,
       [](const std::string& email) {
         return json{{"email", email}, {"password", "long enough"}, {"displayName", "X"}};
       }},
      {"reset link", "/auth/forgot-password", 5, 204, 204,
       [](const std::string& email) {
         return json{{"email", email}};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string email = uniqueEmail();
    api.signUp(email);
    for (std::size_t i = 0; i < c.admitted; ++i) {
      ASSERT_EQ(api.post(c.path, c.body(email)).status, c.status) << "attempt " << i + 1;
    }
    const ApiReply refused = api.post(c.path, c.body(email));
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.code(), "too_many_requests");
    EXPECT_EQ(api.post(c.path, c.body("PLAYER" + email.substr(6))).status, 429)
        << "the same address in capitals";
    EXPECT_EQ(api.post(c.path, c.body(uniqueEmail())).status, c.otherStatus)
        << "another address is not limited";
  }
}

// The status of one POST from the client address `from`, on a connection of its own.
int statusFrom(const std::string& url, const std::string& from, const std::string& path,
               const json& body) {
  RawConnection connection(url, from);
  connection.send(requestText("POST", path, body.dump()));
  const std::optional<RawAnswer> answer = connection.receive();
  return answer ? answer->result_int() : 0;
}

// One client, the attacker, tries the owner's address until it is refused: over its own limit
// already, or within it and over its limit at that address. The owner, from another client, then
// signs in and asks for a reset link as if the attacker had never been.
TEST(SessionTest, OneClientCannotLockAnAccountsOwnerOutFromAnother) {
  constexpr std::size_t kAtOwner = 25;
  const std::string attacker = clientAddress(0);
  const std::string owner = clientAddress(1);
  struct Kind {
    const char* path;
    json (*body)(const std::string& email);
    int admittedStatus;
  };
  const std::vector<Kind> kinds = {
      {"/auth/login",
       [](const std::string& email) {
         return json{{"email", email}, {"password", "wrong horse"}};
       },
       401},
      {"/auth/forgot-password",
       [](const std::string& email) {
         return json{{"email", email}};
       },
       204},
  };
  struct Case {
    const char* name;
    std::size_t perClient;  // of each kind; 0 keeps the default
    // Attempts before those at the owner's address, each at an address of its own.
    std::size_t others;
    // Of the attempts at the owner's address, the admitted ones, of each kind.
    std::vector<std::size_t> admitted;
  };
  const std::vector<Case> cases = {
      {"the attacker is over its own limit", 3, 3, {0, 0}},
      {"the attacker is within its own limit", 0, 0, {20, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnTestClock run([&](Options& options) {
      if (c.perClient == 0) return;
      options.limits.hashAttempts.perClient = c.perClient;
      options.limits.resetRequests.perClient = c.perClient;
    });
    const std::string url = run.service->url();
    const std::string email = uniqueEmail();
    ApiClient(url).signUp(email);
    for (std::size_t k = 0; k < kinds.size(); ++k) {
      const Kind& kind = kinds[k];
      SCOPED_TRACE(kind.path);
      for (std::size_t i = 0; i < c.others; ++i) {
        ASSERT_EQ(statusFrom(url, attacker, kind.path, kind.body(uniqueEmail())),
                  kind.admittedStatus);
      }
      std::size_t admitted = 0;
      for (std::size_t i = 0; i < kAtOwner; ++i) {
        const int status = statusFrom(url, attacker, kind.path, kind.body(email));
        ASSERT_TRUE(status == kind.admittedStatus || status == 429) << status;
        admitted += status == kind.admittedStatus ? 1 : 0;
      }
      EXPECT_EQ(admitted, c.admitted[k]);
    }
    EXPECT_EQ(
        statusFrom(url, owner, "/auth/login", {{"email", email}, {"password", "correct horse"}}),
        200);
    EXPECT_EQ(statusFrom(url, owner, "/auth/forgot-password", {{"email", email}}), 204);
  }
}

// The program's wiring of the hash queue (the order and count of its refusals are tested on the
// hasher itself): with one hash thread and no waiting place, a sign-in that comes while another is
// hashed finds the queue full. Sign-ins go out together on connections of their own until one is
// refused; the first takes the one place for a hash, which takes the processor for a while, and
// the others are read meanwhile.
TEST(SessionTest, SignInsPastAFullHashQueueAreRefusedAtOnce) {
  constexpr std::size_t kTogether = 8;
  TempDir data;
  ServiceProcess service(data.path(),
                         {"--hash-threads", "1", "--hash-waiting", "0", "--io-threads", "1"});
  // Each for an address of its own, as a flood's are: one address's sign-ins are limited.
  const auto signIn = [] {
    return requestText("POST", "/auth/login",
                       json{{"email", uniqueEmail()}, {"password", "correct horse"}}.dump());
  };
  std::optional<RawAnswer> refusal;
  for (const auto end = std::chrono::steady_clock::now() + kPatience;
       !refusal && std::chrono::steady_clock::now() < end;) {
    std::vector<std::unique_ptr<RawConnection>> together;
    for (std::size_t i = 0; i < kTogether; ++i) {
      together.push_back(std::make_unique<RawConnection>(service.url(), clientAddress(i)));
    }
    for (const auto& connection : together) ASSERT_TRUE(connection->send(signIn()));
    for (const auto& connection : together) {
      std::optional<RawAnswer> answer = connection->receive();
      ASSERT_TRUE(answer) << "every sign-in is answered";
      if (answer->result_int() == 503) {
        refusal = std::move(answer);
      } else {
        EXPECT_EQ(answer->result_int(), 401) << "an unknown address, hashed all the same";
      }
    }
  }
  ASSERT_TRUE(refusal) << "no sign-in found the queue full";
  EXPECT_EQ(json::parse(refusal->body()).at("code"), "server_busy");
  EXPECT_EQ((*refusal)[boost::beast::http::field::retry_after], "5");
  EXPECT_TRUE(refusal->keep_alive()) << "a refusal keeps the connection";
}

// The outbox is broken only once the link of the case before is in it: that link is written after
// its request is answered, and written between the outbox's removal and the folder put in its
// place it made the folder fail to be made (2 runs in 100).
TEST(SessionTest, AResetLinkRequestIsAnsweredAlikeForEveryAddress) {
  TempDir data;
  const std::filesystem::path log = data.path() / "service.log";
  const std::filesystem::path outbox = data.path() / "outbox.txt";
  ServiceProcess service(data.path(), {}, log);
  ApiClient api(service.url());
  const std::string known = uniqueEmail();
  api.signUp(known);
  const auto answer = [&](const std::string& email) {
    RawConnection connection(service.url());
    connection.send(requestText("POST", "/auth/forgot-password", json{{"email", email}}.dump()));
    const std::optional<RawAnswer> reply = connection.receive();
    return reply ? textOf(*reply) : "";
  };
  struct Case {
    const char* name;
    bool outboxBroken;  // a write that fails, as on a full disk
  };
  for (const Case& c : {Case{"as usual", false}, Case{"the outbox cannot be written", true}}) {
    SCOPED_TRACE(c.name);
    if (c.outboxBroken) {
      ASSERT_EQ(mailed(outbox, 1).size(), 1u) << "the link of the case before was written";
      std::filesystem::remove(outbox);
      std::filesystem::create_directory(outbox);
    }
    const std::string knownAnswer = answer(known);
    EXPECT_TRUE(knownAnswer.starts_with("HTTP/1.1 204 ")) << knownAnswer;
    EXPECT_EQ(answer(uniqueEmail()), knownAnswer) << "the same bytes";
  }
  // The known address's second link was made and failed to be written, after its answer.
  EXPECT_TRUE(eventually([&] {
    return readFile(log).find("a reset link could not be sent") != std::string::npos;
  })) << readFile(log);
}

// A stop answers the requests in flight and sends the links asked for before it, which are made
// after their requests were answered: none is lost, nor written anywhere but the outbox.
TEST(SessionTest, TheResetLinksAskedForBeforeAStopAreAllSent) {
  constexpr std::size_t kLinks = 5;  // as many as one address may ask for
  TempDir data;
  ServiceProcess service(data.path());
  ApiClient api(service.url());
  const std::string email = uniqueEmail();
  api.signUp(email);
  for (std::size_t i = 0; i < kLinks; ++i) {
    ASSERT_EQ(api.post("/auth/forgot-password", {{"email", email}}).status, 204);
  }
  const int status = service.stop(SIGTERM);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a clean stop";
  const std::vector<std::string> messages = lines(readFile(data.path() / "outbox.txt"));
  EXPECT_EQ(messages.size(), kLinks);
  for (const std::string& message : messages) EXPECT_TRUE(message.starts_with(email + " "));
}

TEST(SessionTest, TheLogNamesNoSecret) {
  TempDir data;
  const std::filesystem::path log = data.path() / "service.log";
  std::vector<std::string> secrets = {"correct horse", "battery staple"};
  {
    ServiceProcess service(data.path(), {}, log);
    ApiClient api(service.url());
    const std::string email = uniqueEmail();
    const SignedIn session = api.signUp(email);
    const ApiReply rotated = api.refresh(session.refreshToken);
    api.post("/auth/forgot-password", {{"email", email}});
    const std::string token = resetTokenOf(mailed(data.path() / "outbox.txt", 1).at(0));
    api.post("/auth/reset-password", {{"token", token}, {"password", "battery staple"}});
    api.get("/auth/me?token=" + session.accessToken, "");
    secrets.insert(secrets.end(),
                   {session.accessToken, session.refreshToken, token,
                    rotated.body.at("accessToken"), rotated.body.at("refreshToken")});
  }
  const std::string text = readFile(log);
  EXPECT_NE(text.find("POST /auth/reset-password 204"), std::string::npos) << text;
  for (const std::string& secret : secrets) EXPECT_EQ(text.find(secret), std::string::npos);
}

}  // namespace
}  // namespace vevuru::account::testing
