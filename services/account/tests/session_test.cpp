// Sessions: access-token expiry, refresh-token rotation and reuse, sign-out, password reset, the
// rate limits of sign-in and reset requests, and sign-ins past a full queue of password hashes.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "account/process_limits.hpp"
#include "api_client.hpp"
#include "load_generator.hpp"
#include "raw_http.hpp"
#include "service_process.hpp"
#include "temp_dir.hpp"

namespace vevuru::account::testing {
namespace {

using nlohmann::json;

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> list;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) list.push_back(line);
  return list;
}

// The outbox's lines once it holds `count` of them: links are written after the request that
// asked for them is answered.
std::vector<std::string> mailed(const std::filesystem::path& outbox, std::size_t count) {
  std::vector<std::string> messages;
  for (int wait = 0; wait < 100 && (messages = lines(readFile(outbox))).size() < count; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return messages;
}

ApiReply refresh(ApiClient& api, const std::string& refreshToken) {
  return api.post("/auth/refresh", {{"refreshToken", refreshToken}});
}

TEST(SessionTest, AnAccessTokenExpiresAndARefreshRenewsIt) {
  TempDir data;
  ServiceProcess service(data.path(), {"--access-ttl", "2"});
  ApiClient api(service.url());
  const SignedIn session = api.signUp(uniqueEmail());
  EXPECT_EQ(api.get("/auth/me", session.accessToken).status, 200);

  std::this_thread::sleep_for(std::chrono::milliseconds(2200));
  const ApiReply expired = api.get("/favorites", session.accessToken);
  EXPECT_EQ(expired.status, 401);
  EXPECT_EQ(expired.code(), "unauthorized");

  const ApiReply renewed = refresh(api, session.refreshToken);
  ASSERT_EQ(renewed.status, 200);
  EXPECT_EQ(api.get("/favorites", renewed.body.at("accessToken")).status, 200);
}

TEST(SessionTest, RefreshRotatesAndASpentTokenEndsTheWholeSession) {
  TempDir data;
  ServiceProcess service(data.path(), {"--refresh-grace", "0"});
  ApiClient api(service.url());
  const std::string email = uniqueEmail();
  const SignedIn first = api.signUp(email);
  const SignedIn second = api.signIn(email);

  const ApiReply rotated = refresh(api, first.refreshToken);
  ASSERT_EQ(rotated.status, 200);
  const std::string newAccess = rotated.body.at("accessToken");
  const std::string newRefresh = rotated.body.at("refreshToken");
  EXPECT_NE(newRefresh, first.refreshToken);
  EXPECT_NE(newAccess, first.accessToken);
  EXPECT_EQ(api.get("/auth/me", newAccess).status, 200);

  const ApiReply reused = refresh(api, first.refreshToken);
  EXPECT_EQ(reused.status, 401);
  EXPECT_EQ(reused.code(), "refresh_token_reused");
  struct Case {
    const char* name;
    int status;
    ApiReply reply;
  };
  const std::vector<Case> cases = {
      {"the newest refresh token", 401, refresh(api, newRefresh)},
      {"the newest access token", 401, api.get("/auth/me", newAccess)},
      {"the first access token", 401, api.get("/auth/me", first.accessToken)},
      {"another session's access token", 200, api.get("/auth/me", second.accessToken)},
      {"another session's refresh token", 200, refresh(api, second.refreshToken)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.reply.status, c.status) << c.name;
}

TEST(SessionTest, ARefreshTokenBackWithinTheGraceGetsAPairInPlaceOfALostOne) {
  constexpr auto kGrace = std::chrono::seconds(3);
  TempDir data;
  ServiceProcess service(data.path(), {"--refresh-grace", std::to_string(kGrace.count())});
  ApiClient api(service.url());
  // How the pair of the first refresh was used before the token came back.
  enum class Use { None, ItsRefreshToken, ItsAccessToken };
  struct Case {
    const char* name;
    Use use;
    bool late;   // the token comes back after the grace
    int status;  // of the token coming back
  };
  const std::vector<Case> cases = {
      {"the answer was lost", Use::None, false, 200},
      {"back after the grace", Use::None, true, 401},
      {"back after its successor's refresh token was used", Use::ItsRefreshToken, false, 401},
      {"back after its successor's access token was used", Use::ItsAccessToken, false, 401},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SignedIn session = api.signUp(uniqueEmail());
    const ApiReply first = refresh(api, session.refreshToken);
    ASSERT_EQ(first.status, 200);
    const std::string lostAccess = first.body.at("accessToken");
    const std::string lostRefresh = first.body.at("refreshToken");
    std::string newest = lostRefresh;
    if (c.use == Use::ItsRefreshToken) newest = refresh(api, lostRefresh).body.at("refreshToken");
    if (c.use == Use::ItsAccessToken) {
      ASSERT_EQ(api.get("/auth/me", lostAccess).status, 200);
    }
    if (c.late) std::this_thread::sleep_for(kGrace + std::chrono::milliseconds(500));

    const ApiReply back = refresh(api, session.refreshToken);
    EXPECT_EQ(back.status, c.status) << back.body.dump();
    if (back.status == 200) {
      EXPECT_EQ(api.get("/auth/me", lostAccess).status, 401) << "the lost pair dies whole";
      const std::string access = back.body.at("accessToken");
      EXPECT_EQ(api.get("/auth/me", access).status, 200);
      const ApiReply renewed = refresh(api, back.body.at("refreshToken"));
      ASSERT_EQ(renewed.status, 200) << "the session goes on";
      // Whoever offers the pair that was replaced holds a copy: the session ends.
      EXPECT_EQ(refresh(api, lostRefresh).code(), "refresh_token_reused");
      EXPECT_EQ(refresh(api, renewed.body.at("refreshToken")).status, 401);
    } else {
      EXPECT_EQ(back.code(), "refresh_token_reused");
      EXPECT_EQ(refresh(api, newest).status, 401) << "the whole session ended";
      EXPECT_EQ(api.get("/auth/me", lostAccess).status, 401);
    }
  }
}

TEST(SessionTest, RacingRepeatsOfARefreshLeaveOnePairAlive) {
  constexpr int kRepeats = 10;
  TempDir data;
  ServiceProcess service(data.path());
  ApiClient api(service.url());
  const SignedIn session = api.signUp(uniqueEmail());
  std::vector<ApiReply> replies(kRepeats);
  {
    std::vector<std::jthread> racers;
    for (ApiReply& reply : replies) {
      racers.emplace_back([&] {
        ApiClient own(service.url());
        reply = refresh(own, session.refreshToken);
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
  EXPECT_EQ(refresh(api, leaving.refreshToken).status, 401);
  EXPECT_EQ(api.get("/auth/me", staying.accessToken).status, 200);
  EXPECT_EQ(refresh(api, staying.refreshToken).status, 200);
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
      {"a session from before", refresh(api, before.refreshToken), 401},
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

TEST(SessionTest, SignInsPastAFullHashQueueAreRefusedAtOnce) {
  // The service's places for hashes: one running and 32 waiting per processor.
  const std::size_t places = processorCount() * 33;
  constexpr auto kFlood = std::chrono::seconds(4);
  constexpr int kFloodThreads = 48;
  constexpr auto kFloodPace = std::chrono::milliseconds(1);  // each thread's, between answers
  TempDir data;
  ServiceProcess service(data.path());
  const auto signIn = [] {
    // Each for an e-mail address of its own, as a flood's are; one without an account costs a hash
    // all the same.
    return requestText("POST", "/auth/login",
                       json{{"email", uniqueEmail()}, {"password", "correct horse"}}.dump());
  };
  // As many sign-ups as there are places, each followed by another as soon as it is answered,
  // keep the queue full, and the accounts they create keep the database writing; beside them, a
  // flood of sign-ins that find the queue full.
  std::vector<Cycle> cycles(places);
  for (Cycle& cycle : cycles) {
    for (int i = 0; i < 20; ++i) {
      cycle.push_back({requestText(
          "POST", "/auth/register",
          json{{"email", uniqueEmail()}, {"password", "correct horse"}, {"displayName", "Flood"}}
              .dump())});
    }
  }
  std::jthread queued([&] { drive(endpointOf(service.url()), cycles, kFlood, 2); });
  std::vector<std::jthread> flood;
  for (int t = 0; t < kFloodThreads; ++t) {
    flood.emplace_back([&, t] {
      RawConnection connection(service.url(), clientAddress(1000 + t));
      for (const auto end = std::chrono::steady_clock::now() + kFlood;
           std::chrono::steady_clock::now() < end && connection.send(signIn()) &&
           connection.receive(std::chrono::seconds(1));) {
        std::this_thread::sleep_for(kFloodPace);
      }
    });
  }

  // Each refusal, and beside it a request that needs no work at all (a bearer call with no
  // token), on the same connection: on a machine too busy for anything to be answered within
  // 10 ms, a refusal must still come as soon as that request's answer does.
  std::vector<double> refusals;
  std::vector<double> plainAnswers;
  std::optional<RawConnection> probe;
  for (const auto end = std::chrono::steady_clock::now() + kFlood - std::chrono::seconds(1);
       std::chrono::steady_clock::now() < end;) {
    if (!probe) probe.emplace(service.url());
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(probe->send(signIn()));
    // A sign-in not answered by then has a place (the queue was not full yet, or had a gap), or
    // was refused too late: its connection is left to wait.
    const std::optional<RawAnswer> answer = probe->receive(std::chrono::milliseconds(200));
    if (!answer || answer->result_int() != 503) {
      probe.reset();
      continue;
    }
    refusals.push_back(millisSince(start));
    EXPECT_EQ(json::parse(answer->body()).at("code"), "server_busy");
    EXPECT_EQ((*answer)[boost::beast::http::field::retry_after], "5");

    start = std::chrono::steady_clock::now();
    ASSERT_TRUE(probe->send(requestText("GET", "/auth/me")));
    const std::optional<RawAnswer> plain = probe->receive(std::chrono::seconds(5));
    ASSERT_TRUE(plain && plain->result_int() == 401);
    plainAnswers.push_back(millisSince(start));
  }
  // The sign-ins still queued would be hashed before a stop is done.
  service.stop(SIGKILL);
  ASSERT_GE(refusals.size(), 20u) << "the queue was full";
  const auto median = [](std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  };
  EXPECT_LT(median(refusals), std::max(10.0, 2 * median(plainAnswers)))
      << "the median of " << refusals.size() << " refusals, in milliseconds, beside "
      << median(plainAnswers) << " ms for an answer that needs no work";
}

TEST(SessionTest, AResetLinkRequestIsAnsweredAlikeForEveryAddress) {
  TempDir data;
  ServiceProcess service(data.path(), {}, data.path() / "service.log");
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
      std::filesystem::remove(data.path() / "outbox.txt");
      std::filesystem::create_directory(data.path() / "outbox.txt");
    }
    const std::string knownAnswer = answer(known);
    EXPECT_TRUE(knownAnswer.starts_with("HTTP/1.1 204 ")) << knownAnswer;
    EXPECT_EQ(answer(uniqueEmail()), knownAnswer) << "the same bytes";
  }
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
    const ApiReply rotated = refresh(api, session.refreshToken);
    api.post("/auth/forgot-password", {{"email", email}});
    const std::string link = mailed(data.path() / "outbox.txt", 1).at(0);
    const std::string token = link.substr(link.find("reset_token=") + 12, 43);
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
