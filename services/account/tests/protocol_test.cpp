// The API as the page uses it: every path and method, its replies and its errors.
#include <gtest/gtest.h>

#include <memory>
#include <regex>

#include "api_client.hpp"
#include "service_process.hpp"
#include "temp_dir.hpp"

namespace vevuru::account::testing {
namespace {

using nlohmann::json;

constexpr const char* kPageOrigin = "vevuru://localhost";
// Passed as a second --origin flag, so the tests show that more than one origin can be granted at
// once.
constexpr const char* kTestPageOrigin = "http://127.0.0.1:5173";
// The standard chess starting position in FEN, sent as startingFen of a custom line.
constexpr const char* kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// The position after e4 e5, matching the moves in customBody, sent as finalFen.
constexpr const char* kFenAfterE4E5 =
    "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2";

// Body for POST /favorites. The name is fixed, so favourites built here differ only in id and ECO.
// Callers pass "F00" to get invalid_eco, and "B20" or "C21" to tell an entry's stored ECO from a
// later one.
json favoriteBody(int openingId, const char* eco = "C20") {
  return {{"openingId", openingId}, {"openingName", "King's Pawn Game"}, {"eco", eco}};
}

// Body for POST /favorite-variations. Its default ECO "B90" differs from favoriteBody's "C20", so
// the starring test can tell which ECO an implied opening favourite took.
json variationBody(int openingId, int variationId, const char* eco = "B90") {
  return {{"openingId", openingId},
          {"variationId", variationId},
          {"openingName", "Sicilian Defense"},
          {"variationName", "Najdorf Variation"},
          {"eco", eco}};
}

// Body for POST /custom-openings. The record test expects the reply to equal this object plus an
// id, so every field, including the empty description, must come back unchanged. Passing side
// "none" gives invalid_side.
json customBody(const char* name = "My e4 e5", const char* side = "white") {
  return {{"name", name},
          {"description", ""},
          {"side", side},
          {"moveSequenceSan", {"e4", "e5"}},
          {"moveSequenceUci", {"e2e4", "e7e5"}},
          {"startingFen", kStartFen},
          {"finalFen", kFenAfterE4E5}};
}

// Every test in the suite shares one service process and data directory. Tests stay apart by
// signing up with a fresh address from uniqueEmail rather than by restarting the service.
class ProtocolTest : public ::testing::Test {
 protected:
  // Runs once before the first test. The directory is made first because the service is started on
  // its path.
  static void SetUpTestSuite() {
    data_ = std::make_unique<TempDir>();
    service_ = std::make_unique<ServiceProcess>(
        data_->path(),
        std::vector<std::string>{"--origin", kPageOrigin, "--origin", kTestPageOrigin});
  }
  // Tears down in the reverse order of set-up: the service stops before the directory it was given
  // is removed.
  static void TearDownTestSuite() {
    service_.reset();
    data_.reset();
  }

  // Built for each test after SetUpTestSuite has run, so service_ is already set when its URL is
  // read.
  ApiClient api_{service_->url()};
  static std::unique_ptr<TempDir> data_;
  static std::unique_ptr<ServiceProcess> service_;
};

// The static members start null until SetUpTestSuite fills them.
std::unique_ptr<TempDir> ProtocolTest::data_;
std::unique_ptr<ServiceProcess> ProtocolTest::service_;

// The cases run in order against one signed-up session, and some depend on earlier ones. For
// example, "unstar" of opening 12 answers 204 only because "star an opening" came before it, and
// "unstar, not starred" answers 404 only because "unstar" came before that. Variation 77 works the
// same way.
TEST_F(ProtocolTest, EveryPathMethodAndError) {
  const std::string email = uniqueEmail();
  const std::string other = uniqueEmail();
  const SignedIn session = api_.signUp(email);

  // The bearer token a case sends: none, the session's access token, or a string the service never
  // issued.
  enum class Token { None, Valid, Garbage };
  struct Case {
    const char* name;
    const char* method;
    const char* path;
    std::string body;
    Token token;
    int status;
    const char* code;      // the error code; nullptr for a success
    const char* replyKey;  // the key a success reply carries; nullptr for none
  };
  // A second address, so that this sign-up succeeds while email is already taken by session.
  const json registration = {{"email", other}, {"password", "long enough"}, {"displayName", "Bo"}};
  // The taken-address case replaces the first six characters of email with "PLAYER" and expects
  // 409, so addresses are expected to match regardless of letter case. Sign-out uses an unknown
  // token, which keeps session usable for the later Token::Valid cases.
  const std::vector<Case> cases = {
      {"sign-up", "POST", "/auth/register", registration.dump(), Token::None, 201, nullptr, "user"},
      {"sign-up, address taken (other case)", "POST", "/auth/register",
       json{
           {"email", "PLAYER" + email.substr(6)}, {"password", "long enough"}, {"displayName", "X"}}
           .dump(),
       Token::None, 409, "email_taken", nullptr},
      {"sign-up, no e-mail form", "POST", "/auth/register",
       json{{"email", "nobody"}, {"password", "long enough"}, {"displayName", "X"}}.dump(),
       Token::None, 400, "invalid_email", nullptr},
      {"sign-up, short password", "POST", "/auth/register",
       json{{"email", uniqueEmail()}, {"password", "short"}, {"displayName", "X"}}.dump(),
       Token::None, 400, "invalid_password", nullptr},
      {"sign-up, blank name", "POST", "/auth/register",
       json{{"email", uniqueEmail()}, {"password", "long enough"}, {"displayName", "   "}}.dump(),
       Token::None, 400, "invalid_display_name", nullptr},
      {"sign-in", "POST", "/auth/login",
       json{{"email", email}, {"password", "correct horse"}}.dump(), Token::None, 200, nullptr,
       "user"},
      {"sign-in, wrong password", "POST", "/auth/login",
       json{{"email", email}, {"password", "wrong horse"}}.dump(), Token::None, 401,
       "invalid_credentials", nullptr},
      {"sign-in, unknown address", "POST", "/auth/login",
       json{{"email", uniqueEmail()}, {"password", "correct horse"}}.dump(), Token::None, 401,
       "invalid_credentials", nullptr},
      {"refresh", "POST", "/auth/refresh", json{{"refreshToken", session.refreshToken}}.dump(),
       Token::None, 200, nullptr, "refreshToken"},
      {"refresh, unknown token", "POST", "/auth/refresh", R"({"refreshToken":"nothing"})",
       Token::None, 401, "invalid_refresh_token", nullptr},
      {"refresh, no token", "POST", "/auth/refresh", "{}", Token::None, 400,
       "invalid_refresh_token", nullptr},
      {"sign-out, unknown token", "POST", "/auth/logout", R"({"refreshToken":"nothing"})",
       Token::None, 204, nullptr, nullptr},
      {"me", "GET", "/auth/me", "", Token::Valid, 200, nullptr, "user"},
      {"me, no token", "GET", "/auth/me", "", Token::None, 401, "unauthorized", nullptr},
      {"me, unknown token", "GET", "/auth/me", "", Token::Garbage, 401, "unauthorized", nullptr},
      {"rename", "PATCH", "/auth/me", R"({"displayName":"Ann"})", Token::Valid, 200, nullptr,
       "user"},
      {"remove the picture", "PATCH", "/auth/me", R"({"avatarUrl":null})", Token::Valid, 200,
       nullptr, "user"},
      {"profile, two changes", "PATCH", "/auth/me", R"({"displayName":"Ann","avatarUrl":null})",
       Token::Valid, 400, "invalid_profile_change", nullptr},
      {"profile, no change", "PATCH", "/auth/me", "{}", Token::Valid, 400, "invalid_profile_change",
       nullptr},
      {"profile, no token", "PATCH", "/auth/me", R"({"displayName":"Ann"})", Token::None, 401,
       "unauthorized", nullptr},
      {"reset link", "POST", "/auth/forgot-password", json{{"email", email}}.dump(), Token::None,
       204, nullptr, nullptr},
      {"reset link, unknown address", "POST", "/auth/forgot-password",
       json{{"email", uniqueEmail()}}.dump(), Token::None, 204, nullptr, nullptr},
      {"reset link, no e-mail form", "POST", "/auth/forgot-password", R"({"email":"a@b"})",
       Token::None, 400, "invalid_email", nullptr},
      {"new password, unknown token", "POST", "/auth/reset-password",
       R"({"token":"nothing","password":"long enough"})", Token::None, 400, "invalid_reset_token",
       nullptr},
      {"new password, short", "POST", "/auth/reset-password",
       R"({"token":"nothing","password":"short"})", Token::None, 400, "invalid_password", nullptr},
      {"favourites", "GET", "/favorites", "", Token::Valid, 200, nullptr, "favorites"},
      {"favourites, no token", "GET", "/favorites", "", Token::None, 401, "unauthorized", nullptr},
      {"star an opening", "POST", "/favorites", favoriteBody(12).dump(), Token::Valid, 201, nullptr,
       "favorite"},
      {"star, ECO out of range", "POST", "/favorites", favoriteBody(12, "F00").dump(), Token::Valid,
       400, "invalid_eco", nullptr},
      {"star, id as text", "POST", "/favorites",
       R"({"openingId":"12","openingName":"X","eco":"C20"})", Token::Valid, 400,
       "invalid_opening_id", nullptr},
      {"unstar", "DELETE", "/favorites/12", "", Token::Valid, 204, nullptr, nullptr},
      {"unstar, not starred", "DELETE", "/favorites/12", "", Token::Valid, 404, "not_found",
       nullptr},
      {"unstar, id not a number", "DELETE", "/favorites/twelve", "", Token::Valid, 400,
       "invalid_id", nullptr},
      {"unstar, no token", "DELETE", "/favorites/12", "", Token::None, 401, "unauthorized",
       nullptr},
      {"favourite variations", "GET", "/favorite-variations", "", Token::Valid, 200, nullptr,
       "favoriteVariations"},
      {"star a variation", "POST", "/favorite-variations", variationBody(5, 77).dump(),
       Token::Valid, 201, nullptr, "favoriteVariation"},
      {"star a variation, no variation id", "POST", "/favorite-variations", favoriteBody(5).dump(),
       Token::Valid, 400, "invalid_variation_id", nullptr},
      {"unstar a variation", "DELETE", "/favorite-variations/77", "", Token::Valid, 204, nullptr,
       nullptr},
      {"unstar a variation, not starred", "DELETE", "/favorite-variations/77", "", Token::Valid,
       404, "not_found", nullptr},
      {"unstar a variation, id 0", "DELETE", "/favorite-variations/0", "", Token::Valid, 400,
       "invalid_id", nullptr},
      {"custom openings", "GET", "/custom-openings", "", Token::Valid, 200, nullptr,
       "customOpenings"},
      {"save a line", "POST", "/custom-openings", customBody().dump(), Token::Valid, 201, nullptr,
       "customOpening"},
      {"save a line, side none", "POST", "/custom-openings", customBody("X", "none").dump(),
       Token::Valid, 400, "invalid_side", nullptr},
      {"delete a line, unknown id", "DELETE", "/custom-openings/0123abc", "", Token::Valid, 404,
       "not_found", nullptr},
      {"no such path", "GET", "/accounts", "", Token::Valid, 404, "not_found", nullptr},
      {"no such method", "PUT", "/favorites", favoriteBody(1).dump(), Token::Valid, 405,
       "method_not_allowed", nullptr},
      {"sign-in by GET", "GET", "/auth/login", "", Token::None, 405, "method_not_allowed", nullptr},
      {"body not JSON", "POST", "/auth/login", "email=a@b.org", Token::None, 400, "invalid_json",
       nullptr},
      {"body not an object", "POST", "/auth/login", "[1,2]", Token::None, 400, "invalid_json",
       nullptr},
  };

  // SCOPED_TRACE tags any failure with the case's name, since all cases share one test.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Turns the case's Token into the string handed to send: the access token, the unissued
    // string, or empty for None.
    const std::string token = c.token == Token::Valid     ? session.accessToken
                              : c.token == Token::Garbage ? "not-a-token"
                                                          : "";
    const ApiReply reply = api_.send(c.method, c.path, token, c.body);
    // The reply body is printed on a status mismatch to show which error came back.
    EXPECT_EQ(reply.status, c.status) << reply.body.dump();
    // Each reply takes one of three shapes. An error must carry its code plus non-empty "error"
    // text; a success with a replyKey must contain that key; anything else must have a null body,
    // as the 204 replies here do.
    if (c.code) {
      EXPECT_EQ(reply.code(), c.code);
      ASSERT_TRUE(reply.body.is_object());
      // value("error", "") yields "" when the key is absent, so a missing message and an empty one
      // both fail.
      EXPECT_TRUE(reply.body.value("error", "") != "") << reply.body.dump();
    } else if (c.replyKey) {
      EXPECT_TRUE(reply.body.contains(c.replyKey)) << reply.body.dump();
    } else {
      EXPECT_TRUE(reply.body.is_null()) << reply.body.dump();
    }
  }
}

// PUT on a path that serves GET and POST must answer 405 with an Allow header listing exactly
// those two, in that order.
TEST_F(ProtocolTest, AnOtherMethodIsAnsweredWithTheAllowedOnes) {
  const ApiReply reply = api_.send("PUT", "/favorite-variations", "", "{}");
  EXPECT_EQ(reply.status, 405);
  EXPECT_EQ(reply.header("Allow"), "GET, POST");
}

TEST_F(ProtocolTest, RecordsCarryEveryKeyWithItsType) {
  // UTC timestamps with exactly three fractional digits and a literal Z; a time with no
  // milliseconds or with an offset would not match.
  const std::regex isoTime(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z)");
  const std::string email = uniqueEmail();
  const SignedIn session = api_.signUp(email);
  const json& user = session.user;
  EXPECT_TRUE(user.at("id").is_string());
  EXPECT_EQ(user.at("email"), email);
  EXPECT_EQ(user.at("displayName"), "Tester");
  EXPECT_TRUE(user.at("avatarUrl").is_null());
  EXPECT_EQ(user.at("subscriptionStatus"), "free");
  EXPECT_EQ(user.at("emailVerified"), false);
  // The access and refresh tokens must be distinct strings.
  EXPECT_NE(session.accessToken, session.refreshToken);

  const json favorite = api_.post("/favorites", favoriteBody(3), session.accessToken).body;
  const json& f = favorite.at("favorite");
  EXPECT_TRUE(f.at("id").is_string());
  // The favourite's userId must equal the id of the user who made it; the variation below is
  // checked the same way.
  EXPECT_EQ(f.at("userId"), user.at("id"));
  EXPECT_EQ(f.at("openingId"), 3);
  EXPECT_EQ(f.at("openingName"), "King's Pawn Game");
  EXPECT_EQ(f.at("eco"), "C20");
  EXPECT_TRUE(std::regex_match(f.at("createdAt").get<std::string>(), isoTime)) << f.dump();

  const json variation =
      api_.post("/favorite-variations", variationBody(4, 40), session.accessToken).body;
  const json& v = variation.at("favoriteVariation");
  EXPECT_EQ(v.at("userId"), user.at("id"));
  EXPECT_EQ(v.at("openingId"), 4);
  EXPECT_EQ(v.at("variationId"), 40);
  EXPECT_EQ(v.at("openingName"), "Sicilian Defense");
  EXPECT_EQ(v.at("variationName"), "Najdorf Variation");
  EXPECT_EQ(v.at("eco"), "B90");
  EXPECT_TRUE(std::regex_match(v.at("createdAt").get<std::string>(), isoTime)) << v.dump();

  // The whole saved object is compared after adding the id the service assigned. This proves every
  // sent field round-trips and that no extra key is added.
  json sent = customBody();
  const json saved = api_.post("/custom-openings", sent, session.accessToken).body;
  const json& c = saved.at("customOpening");
  EXPECT_TRUE(c.at("id").is_string());
  sent["id"] = c.at("id");
  EXPECT_EQ(c, sent);
  // A fresh user's list holds exactly the one line just saved.
  EXPECT_EQ(api_.get("/custom-openings", session.accessToken).body.at("customOpenings"),
            json::array({sent}));
}

// Entries are created in an order that is sorted neither by id nor by name (30, 10, 20; "c", "a",
// "b"), so any sorting of the lists would fail the test.
TEST_F(ProtocolTest, ListsKeepCreationOrderAndAnAddedEntryOnce) {
  const SignedIn session = api_.signUp(uniqueEmail());
  const std::string& token = session.accessToken;
  for (int id : {30, 10, 20}) api_.post("/favorites", favoriteBody(id), token);
  // All the variations belong to opening 30, which is already starred. The implied opening
  // favourite therefore adds nothing, and the favourites stay 30, 10, 20.
  for (int id : {300, 100, 200}) api_.post("/favorite-variations", variationBody(30, id), token);
  for (const char* name : {"c", "a", "b"}) api_.post("/custom-openings", customBody(name), token);
  // Index 1 is opening 10, the second one posted.
  const json firstTen = api_.get("/favorites", token).body.at("favorites").at(1);
  // Starring opening 10 again with a different ECO must return the existing entry unchanged, old
  // "C20" and createdAt included. The order check below also shows the entry is not duplicated or
  // moved.
  const json again = api_.post("/favorites", favoriteBody(10, "C21"), token).body.at("favorite");
  EXPECT_EQ(again, firstTen) << "an opening starred again keeps its entry";

  const json favorites = api_.get("/favorites", token).body.at("favorites");
  const json favoriteVariations =
      api_.get("/favorite-variations", token).body.at("favoriteVariations");
  const json customOpenings = api_.get("/custom-openings", token).body.at("customOpenings");
  std::vector<int> openings;
  for (const json& f : favorites) {
    openings.push_back(f.at("openingId"));
  }
  EXPECT_EQ(openings, (std::vector<int>{30, 10, 20}));
  std::vector<int> variations;
  for (const json& f : favoriteVariations) {
    variations.push_back(f.at("variationId"));
  }
  EXPECT_EQ(variations, (std::vector<int>{300, 100, 200}));
  std::vector<std::string> names;
  for (const json& c : customOpenings) {
    names.push_back(c.at("name"));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"c", "a", "b"}));
}

// Runs the same steps for an opening that is not yet starred and for one that already is.
TEST_F(ProtocolTest, StarringAVariationStarsItsOpeningAndUnstarringKeepsIt) {
  struct Case {
    const char* name;
    bool openingStarredBefore;
  };
  for (const Case& c :
       {Case{"opening not yet a favourite", false}, Case{"opening already a favourite", true}}) {
    SCOPED_TRACE(c.name);
    const SignedIn session = api_.signUp(uniqueEmail());
    const std::string& token = session.accessToken;
    // Opening 1 is starred first, so a newly added opening 7 must appear after it, at index 1.
    api_.post("/favorites", favoriteBody(1), token);
    // Uses ECO "B20" so that, if starring the variation overwrote the existing entry with "B90",
    // the equality check against before would catch it.
    if (c.openingStarredBefore) api_.post("/favorites", favoriteBody(7, "B20"), token);
    const json before = api_.get("/favorites", token).body.at("favorites");

    ASSERT_EQ(api_.post("/favorite-variations", variationBody(7, 70), token).status, 201);
    const json favorites = api_.get("/favorites", token).body.at("favorites");
    if (c.openingStarredBefore) {
      EXPECT_EQ(favorites, before);
    } else {
      ASSERT_EQ(favorites.size(), 2u);
      EXPECT_EQ(favorites.at(1).at("openingId"), 7);
      EXPECT_EQ(favorites.at(1).at("eco"), "B90") << "the opening takes the variation's ECO";
    }

    // Unstarring the variation must leave opening 7 starred: two favourites remain in both cases.
    EXPECT_EQ(api_.remove("/favorite-variations/70", token).status, 204);
    EXPECT_EQ(api_.get("/favorites", token).body.at("favorites").size(), 2u);
    // Stars the variation again so the next step can show that unstarring the opening does not
    // cascade to it.
    api_.post("/favorite-variations", variationBody(7, 70), token);
    EXPECT_EQ(api_.remove("/favorites/7", token).status, 204);
    EXPECT_EQ(api_.get("/favorite-variations", token).body.at("favoriteVariations").size(), 1u)
        << "unstarring the opening keeps its variations";
  }
}

TEST_F(ProtocolTest, ACustomOpeningIsDeletedByItsIdAndOnlyByItsOwner) {
  const SignedIn owner = api_.signUp(uniqueEmail());
  const SignedIn stranger = api_.signUp(uniqueEmail());
  const std::string id = api_.post("/custom-openings", customBody(), owner.accessToken)
                             .body.at("customOpening")
                             .at("id");

  // A stranger deleting the owner's line gets 404, the same answer as for an unknown id, and sees
  // an empty list.
  EXPECT_EQ(api_.remove("/custom-openings/" + id, stranger.accessToken).status, 404);
  EXPECT_EQ(api_.get("/custom-openings", stranger.accessToken).body.at("customOpenings"),
            json::array());
  // Ids containing a percent-encoded slash or space are expected to answer 404.
  for (const char* path : {"/custom-openings/a%2Fb", "/custom-openings/a%20b"}) {
    EXPECT_EQ(api_.remove(path, owner.accessToken).status, 404) << path;
  }
  EXPECT_EQ(api_.remove("/custom-openings/" + id, owner.accessToken).status, 204);
  // A second delete of the same id answers 404, so deletion is not reported as success twice.
  EXPECT_EQ(api_.remove("/custom-openings/" + id, owner.accessToken).status, 404);
  EXPECT_EQ(api_.get("/custom-openings", owner.accessToken).body.at("customOpenings"),
            json::array());
}

TEST_F(ProtocolTest, CorsIsGrantedToThePageOriginsOnly) {
  struct Case {
    const char* name;
    const char* method;
    const char* path;
    std::string body;
    const char* origin;  // nullptr: no Origin header
    bool granted;
  };
  // A 300 KiB body, large enough that the service rejects it as too large, as the 413 test shows.
  // Even that error reply must carry the CORS grant for the shell.
  const std::string tooLarge(300 * 1024, 'x');
  // Only the two configured origins are granted. Error replies and oversize refusals are granted
  // too, while a missing Origin header gets no grant.
  const std::vector<Case> cases = {
      {"preflight from the shell", "OPTIONS", "/favorites", "", kPageOrigin, true},
      {"preflight from the test page", "OPTIONS", "/auth/me", "", kTestPageOrigin, true},
      {"preflight from elsewhere", "OPTIONS", "/favorites", "", "https://elsewhere.example", false},
      {"preflight from a look-alike", "OPTIONS", "/favorites", "", "vevuru://localhost.example",
       false},
      {"an error reply to the shell", "GET", "/favorites", "", kPageOrigin, true},
      {"an error reply elsewhere", "GET", "/favorites", "", "https://elsewhere.example", false},
      {"no origin", "GET", "/favorites", "", nullptr, false},
      {"a body over the cap from the shell", "POST", "/auth/login", tooLarge, kPageOrigin, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    httplib::Headers headers;
    if (c.origin) headers.emplace("Origin", c.origin);
    // A preflight asks for POST with lowercase header names, as a browser would send them.
    if (std::string(c.method) == "OPTIONS") {
      headers.emplace("Access-Control-Request-Method", "POST");
      headers.emplace("Access-Control-Request-Headers", "authorization, content-type");
    }
    const ApiReply reply = api_.send(c.method, c.path, "", c.body, "application/json", headers);
    // A granted origin is echoed back exactly; any other origin leaves the header empty.
    EXPECT_EQ(reply.header("Access-Control-Allow-Origin"), c.granted ? c.origin : "");
    if (std::string(c.method) == "OPTIONS") {
      EXPECT_EQ(reply.status, 204);
      // Allowed headers come back in canonical capitalisation, whatever case the request used.
      EXPECT_EQ(reply.header("Access-Control-Allow-Headers"),
                c.granted ? "Authorization, Content-Type" : "");
    }
  }
  // This preflight names no requested method, and the reply still lists GET and POST for
  // /favorites. The list comes from the path, not from the request.
  const ApiReply preflight =
      api_.send("OPTIONS", "/favorites", "", "", "application/json", {{"Origin", kPageOrigin}});
  EXPECT_EQ(preflight.header("Access-Control-Allow-Methods"), "GET, POST");
}

TEST_F(ProtocolTest, ABodyOverTheCapIsRefusedAndNothingIsStored) {
  const std::string email = uniqueEmail();
  // Only the display name is oversized, so any other validation error would pass without the size
  // cap.
  const json registration = {
      {"email", email}, {"password", "long enough"}, {"displayName", std::string(300 * 1024, 'n')}};
  const ApiReply reply = api_.post("/auth/register", registration);
  EXPECT_EQ(reply.status, 413);
  EXPECT_EQ(reply.code(), "payload_too_large");
  // Signing in afterwards gives the same invalid_credentials as an unknown address, which shows no
  // account was stored.
  EXPECT_EQ(api_.post("/auth/login", {{"email", email}, {"password", "long enough"}}).code(),
            "invalid_credentials");
}

}  // namespace
}  // namespace vevuru::account::testing
