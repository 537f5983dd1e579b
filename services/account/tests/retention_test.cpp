// What the service keeps, and for how long: a token, a reset link or a session that can no longer
// be used is removed by the changes that follow, while a spent refresh token stays as long as a
// copy of it could be offered and caught; and an account's lists are bounded. On the service in
// the test's own process, on a clock the test moves, its database read beside it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "account/database.hpp"
#include "api_client.hpp"
#include "on_test_clock.hpp"
#include "outbox.hpp"

namespace vevuru::account::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr auto kRefreshTokenLifetime = std::chrono::hours(30 * 24);

// How many rows the service's database holds of each kind.
struct Rows {
  std::int64_t sessions;
  std::int64_t refreshTokens;
  std::int64_t accessTokens;
  std::int64_t resetTokens;
  bool operator==(const Rows&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rows& rows) {
  return out << "{sessions " << rows.sessions << ", refresh tokens " << rows.refreshTokens
             << ", access tokens " << rows.accessTokens << ", reset tokens " << rows.resetTokens
             << "}";
}

Rows rowsIn(const std::filesystem::path& dataDir) {
  Database db(dataDir / "accounts.db", Database::Access::ReadOnly);
  const auto count = [&](const std::string& table) {
    auto row = db.prepare("SELECT COUNT(*) FROM " + table);
    return row.next() ? row.integer(0) : -1;
  };
  return {count("sessions"), count("refresh_tokens"), count("access_tokens"),
          count("reset_tokens")};
}

// Sends `count` changes that change nothing (sign-outs of no session): each group of changes
// removes at least one thing that can no longer be used while any is left.
void changeNothing(ApiClient& api, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    ASSERT_EQ(api.post("/auth/logout", {{"refreshToken", "nothing"}}).status, 204);
  }
}

TEST(RetentionTest, WhatCanNoLongerBeUsedGoesAndASpentTokenStaysWhileACopyCouldBeCaught) {
  OnTestClock run([](Options& options) { options.accessTokenLifetime = 1h; });
  ApiClient api(run.service->url());
  const std::filesystem::path data = run.data.path();
  // A session that refreshes, one that signs out, one that a password reset ends, and one whose
  // reset link is never used.
  const SignedIn refreshing = api.signUp(uniqueEmail());
  const SignedIn leaving = api.signUp(uniqueEmail());
  const std::string resetting = uniqueEmail();
  const std::string forgetting = uniqueEmail();
  api.signUp(resetting);
  api.signUp(forgetting);
  ASSERT_EQ(api.post("/auth/logout", {{"refreshToken", leaving.refreshToken}}).status, 204);
  for (const std::string& email : {resetting, resetting, forgetting}) {
    ASSERT_EQ(api.post("/auth/forgot-password", {{"email", email}}).status, 204);
  }
  const std::vector<std::string> links = mailed(data / "outbox.txt", 3);
  ASSERT_EQ(links.size(), 3u);
  ASSERT_EQ(api.post("/auth/reset-password",
                     {{"token", resetTokenOf(links[0])}, {"password", "battery staple"}})
                .status,
            204);
  const ApiReply first = api.refresh(refreshing.refreshToken);
  ASSERT_EQ(first.status, 200);

  // Due: the refresh tokens of the two ended sessions.
  changeNothing(api, 2);
  EXPECT_EQ(rowsIn(data), (Rows{2, 3, 3, 1}))
      << "the ended sessions and both links of the reset are gone; the spent token stays";

  run.clock.advance(24h);
  const ApiReply second = api.refresh(first.body.at("refreshToken"));
  ASSERT_EQ(second.status, 200);
  // Due: three access tokens and a reset link, an hour old.
  changeNothing(api, 4);
  EXPECT_EQ(rowsIn(data), (Rows{2, 4, 1, 0}));

  run.clock.advance(kRefreshTokenLifetime - 24h - 1ms);
  changeNothing(api, 1);
  EXPECT_EQ(rowsIn(data), (Rows{2, 4, 0, 0}))
      << "the spent tokens stay to the last millisecond of their lives";

  run.clock.advance(1ms);
  // Due: the three refresh tokens issued at the start, two of them spent.
  changeNothing(api, 3);
  EXPECT_EQ(rowsIn(data), (Rows{1, 1, 0, 0})) << "and the session left without a token went";
  EXPECT_EQ(api.refresh(first.body.at("refreshToken")).code(), "invalid_refresh_token")
      << "answered as an expired token is";

  // The session goes on, and a copy of a token it spent since is caught as before.
  ASSERT_EQ(api.refresh(second.body.at("refreshToken")).status, 200);
  run.clock.advance(31s);  // past the grace
  EXPECT_EQ(api.refresh(second.body.at("refreshToken")).code(), "refresh_token_reused");
  changeNothing(api, 2);
  EXPECT_EQ(rowsIn(data), (Rows{0, 0, 0, 0})) << "the session ended, and went with its tokens";
}

TEST(RetentionTest, AFullListRefusesNewEntriesOnly) {
  OnTestClock run([](Options& options) {
    options.limits.lists = {.favorites = 2, .favoriteVariations = 2, .customOpenings = 1};
  });
  ApiClient api(run.service->url());
  struct Case {
    const char* name;
    const char* path;
    const char* key;      // of the entry an add answers with
    const char* listKey;  // of the list a read answers with
    int bound;
    json (*entry)(int n);  // the n-th entry added
    std::string (*removal)(const json& entry);
    int addedAgain;  // the status of the first entry added again to the full list
  };
  const std::vector<Case> cases = {
      {"favourite openings", "/favorites", "favorite", "favorites", 2,
       [](int n) {
         return json{{"openingId", n}, {"openingName", "Line"}, {"eco", "C20"}};
       },
       [](const json& entry) {
         return "/favorites/" + std::to_string(entry.at("openingId").get<int>());
       },
       201},
      // All of one opening, which takes one place among the favourite openings.
      {"favourite variations", "/favorite-variations", "favoriteVariation", "favoriteVariations", 2,
       [](int n) {
         return json{{"openingId", 1},
                     {"variationId", 100 + n},
                     {"openingName", "Sicilian Defense"},
                     {"variationName", "Line"},
                     {"eco", "B90"}};
       },
       [](const json& entry) {
         return "/favorite-variations/" + std::to_string(entry.at("variationId").get<int>());
       },
       201},
      // Each custom opening saved is a new one.
      {"custom openings", "/custom-openings", "customOpening", "customOpenings", 1,
       [](int n) {
         return json{{"name", "Line " + std::to_string(n)},
                     {"description", ""},
                     {"side", "white"},
                     {"moveSequenceSan", {"Nf3"}},
                     {"moveSequenceUci", {"g1f3"}},
                     {"startingFen", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
                     {"finalFen", "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1"}};
       },
       [](const json& entry) { return "/custom-openings/" + entry.at("id").get<std::string>(); },
       409},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string token = api.signUp(uniqueEmail()).accessToken;
    std::vector<json> added;
    for (int n = 1; n <= c.bound; ++n) {
      const ApiReply reply = api.post(c.path, c.entry(n), token);
      ASSERT_EQ(reply.status, 201) << "entry " << n;
      added.push_back(reply.body.at(c.key));
    }
    const ApiReply refused = api.post(c.path, c.entry(c.bound + 1), token);
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.code(), "list_full");
    EXPECT_NE(refused.body.value("error", ""), "");
    EXPECT_EQ(api.post(c.path, c.entry(1), token).status, c.addedAgain);
    EXPECT_EQ(api.get(c.path, token).body.at(c.listKey).size(), added.size()) << "nothing added";

    ASSERT_EQ(api.remove(c.removal(added.front()), token).status, 204);
    EXPECT_EQ(api.post(c.path, c.entry(c.bound + 1), token).status, 201) << "room again";
  }

  // Starring a variation stars its opening too, which a full list of openings has no room for.
  const std::string token = api.signUp(uniqueEmail()).accessToken;
  for (int n = 1; n <= 2; ++n)
    ASSERT_EQ(api.post("/favorites", cases[0].entry(n), token).status, 201);
  json ofANewOpening = cases[1].entry(1);
  ofANewOpening["openingId"] = 3;
  const ApiReply refused = api.post("/favorite-variations", ofANewOpening, token);
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(refused.code(), "list_full");
  EXPECT_EQ(api.get("/favorite-variations", token).body.at("favoriteVariations").size(), 0u);
  EXPECT_EQ(api.post("/favorite-variations", cases[1].entry(1), token).status, 201)
      << "one of a starred opening";
}

}  // namespace
}  // namespace vevuru::account::testing
