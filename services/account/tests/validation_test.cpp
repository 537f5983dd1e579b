// Every input is checked before anything is stored; text is stored as text.
#include <gtest/gtest.h>

#include <sodium.h>

#include "api_client.hpp"
#include "service_process.hpp"
#include "temp_dir.hpp"

namespace vevuru::account::testing {
namespace {

using nlohmann::json;

// The standard chess start position; kFenAfterE4 is the position after the single move e4, which
// matches kCustom's one ply.
constexpr const char* kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* kFenAfterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";

// repeat("é", 3) gives 3 characters but 6 bytes of UTF-8, which the character-limit cases rely on.
std::string repeat(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

std::string base64(const std::string& bytes) {
  // The length from the macro includes a terminating zero byte, which pop_back removes after
  // encoding.
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  text.pop_back();
  return text;
}

// A data URL of `size` bytes that start like a JPEG file.
std::string jpegDataUrl(std::size_t size) {
  // size counts decoded bytes: 160 * 1024 gives 163840 bytes, which become 218456 base64
  // characters plus the 23-character prefix, over 200 KB. 140 * 1024 gives 191148 characters,
  // under it.
  return "data:image/jpeg;base64," + base64("\xFF\xD8\xFF\xE0" + std::string(size - 4, 'j'));
}

// body is taken by value, so the shared constants are never changed; a discarded value means "drop
// the key", so one helper both replaces and removes fields.
json with(json body, const std::string& key, json value) {
  if (value.is_discarded()) {
    body.erase(key);
  } else {
    body[key] = std::move(value);
  }
  return body;
}

// A discarded value never comes out of parsing normal JSON, so it serves only as with's marker for
// a missing field.
const json kMissing = json(json::value_t::discarded);

const json kFavorite = {{"openingId", 1}, {"openingName", "Ruy Lopez"}, {"eco", "C60"}};
const json kVariation = {{"openingId", 1},
                         {"variationId", 2},
                         {"openingName", "Ruy Lopez"},
                         {"variationName", "Berlin Defense"},
                         {"eco", "C65"}};
// A valid custom line with one ply, equal-length SAN and UCI lists, and FENs before and after that
// ply; each case breaks exactly one field of it.
const json kCustom = {{"name", "Mine"},
                      {"description", ""},
                      {"side", "both"},
                      {"moveSequenceSan", {"e4"}},
                      {"moveSequenceUci", {"e2e4"}},
                      {"startingFen", kStartFen},
                      {"finalFen", kFenAfterE4}};

class ValidationTest : public ::testing::Test {
 protected:
  // base64 calls libsodium, which needs sodium_init to succeed first; a negative result means it
  // failed.
  void SetUp() override { ASSERT_GE(sodium_init(), 0); }

  TempDir data_;
  // Members are built in order: data_ before the service uses its path, and service_ before api_
  // reads its URL. Destruction runs in reverse, so the service stops before its folder is removed.
  ServiceProcess service_{data_.path()};
  ApiClient api_{service_.url()};
};

TEST_F(ValidationTest, MalformedInputIsRefusedAndNothingIsStored) {
  const std::string email = uniqueEmail();
  const SignedIn session = api_.signUp(email);
  // Has no email; each register case adds one, and only the field the case names is wrong.
  const json registration = {{"password", "long enough"}, {"displayName", "Ann"}};
  struct Case {
    const char* name;
    const char* method;
    const char* path;
    std::string body;
    const char* code;
  };
  // Each case changes a valid request in one way and names the error code expected. Register cases
  // for anything but the e-mail use a fresh uniqueEmail, so that a later sign-up with that same
  // address can show the refusal stored nothing.
  const std::vector<Case> cases = {
      {"e-mail with a blank", "POST", "/auth/register",
       with(registration, "email", "a b@example.org").dump(), "invalid_email"},
      {"e-mail without a dot in the domain", "POST", "/auth/register",
       with(registration, "email", "a@example").dump(), "invalid_email"},
      {"e-mail without a local part", "POST", "/auth/register",
       with(registration, "email", "@example.org").dump(), "invalid_email"},
      {"e-mail with two at signs", "POST", "/auth/register",
       with(registration, "email", "a@b@example.org").dump(), "invalid_email"},
      {"e-mail ending in a dot", "POST", "/auth/register",
       with(registration, "email", "a@example.org.").dump(), "invalid_email"},
      {"e-mail with a line break", "POST", "/auth/register",
       with(registration, "email", "a@example.org\nb@example.org").dump(), "invalid_email"},
      {"e-mail too long", "POST", "/auth/register",
       with(registration, "email", repeat("a", 250) + "@example.org").dump(), "invalid_email"},
      {"e-mail a number", "POST", "/auth/register", with(registration, "email", 5).dump(),
       "invalid_email"},
      {"password of 7 characters", "POST", "/auth/register",
       with(with(registration, "email", uniqueEmail()), "password", "1234567").dump(),
       "invalid_password"},
      {"password of 129 characters", "POST", "/auth/register",
       with(with(registration, "email", uniqueEmail()), "password", repeat("p", 129)).dump(),
       "invalid_password"},
      {"password missing", "POST", "/auth/register",
       with(with(registration, "email", uniqueEmail()), "password", kMissing).dump(),
       "invalid_password"},
      {"display name empty", "POST", "/auth/register",
       with(with(registration, "email", uniqueEmail()), "displayName", "").dump(),
       "invalid_display_name"},
      {"display name of 61 characters", "POST", "/auth/register",
       with(with(registration, "email", uniqueEmail()), "displayName", repeat("n", 61)).dump(),
       "invalid_display_name"},
      {"display name with a control character", "POST", "/auth/register",
       with(with(registration, "email", uniqueEmail()), "displayName",
            "A\x01"
            "b")
           .dump(),
       "invalid_display_name"},
      {"new name empty", "PATCH", "/auth/me", R"({"displayName":" "})", "invalid_display_name"},
      {"new name a number", "PATCH", "/auth/me", R"({"displayName":7})", "invalid_display_name"},
      {"picture as PNG", "PATCH", "/auth/me",
       json{{"avatarUrl", "data:image/png;base64," + base64("\x89PNG\r\n\x1a\n")}}.dump(),
       "invalid_avatar"},
      {"picture not base64", "PATCH", "/auth/me", R"({"avatarUrl":"data:image/jpeg;base64,@@@@"})",
       "invalid_avatar"},
      {"picture whose bytes are no JPEG", "PATCH", "/auth/me",
       json{{"avatarUrl", "data:image/jpeg;base64," + base64("GIF89a-not-a-jpeg")}}.dump(),
       "invalid_avatar"},
      {"picture over 200 KB", "PATCH", "/auth/me",
       json{{"avatarUrl", jpegDataUrl(160 * 1024)}}.dump(), "invalid_avatar"},
      {"picture an address", "PATCH", "/auth/me", R"({"avatarUrl":"https://example.org/me.jpg"})",
       "invalid_avatar"},
      {"opening id 0", "POST", "/favorites", with(kFavorite, "openingId", 0).dump(),
       "invalid_opening_id"},
      {"opening id negative", "POST", "/favorites", with(kFavorite, "openingId", -3).dump(),
       "invalid_opening_id"},
      {"opening id a fraction", "POST", "/favorites", with(kFavorite, "openingId", 1.5).dump(),
       "invalid_opening_id"},
      {"opening id beyond 2^53", "POST", "/favorites",
       with(kFavorite, "openingId", 1ULL << 60).dump(), "invalid_opening_id"},
      {"opening name empty", "POST", "/favorites", with(kFavorite, "openingName", "").dump(),
       "invalid_opening_name"},
      {"opening name null", "POST", "/favorites", with(kFavorite, "openingName", nullptr).dump(),
       "invalid_opening_name"},
      {"ECO in lower case", "POST", "/favorites", with(kFavorite, "eco", "c60").dump(),
       "invalid_eco"},
      {"ECO of four characters", "POST", "/favorites", with(kFavorite, "eco", "C600").dump(),
       "invalid_eco"},
      {"ECO missing", "POST", "/favorites", with(kFavorite, "eco", kMissing).dump(), "invalid_eco"},
      {"variation id 0", "POST", "/favorite-variations", with(kVariation, "variationId", 0).dump(),
       "invalid_variation_id"},
      {"variation name of 301 characters", "POST", "/favorite-variations",
       with(kVariation, "variationName", repeat("v", 301)).dump(), "invalid_variation_name"},
      {"variation's opening id missing", "POST", "/favorite-variations",
       with(kVariation, "openingId", kMissing).dump(), "invalid_opening_id"},
      {"line name of blanks", "POST", "/custom-openings", with(kCustom, "name", "   ").dump(),
       "invalid_name"},
      {"line name of 121 characters", "POST", "/custom-openings",
       with(kCustom, "name", repeat("é", 121)).dump(), "invalid_name"},
      {"description of 2001 characters", "POST", "/custom-openings",
       with(kCustom, "description", repeat("ü", 2001)).dump(), "invalid_description"},
      {"description missing", "POST", "/custom-openings",
       with(kCustom, "description", kMissing).dump(), "invalid_description"},
      {"side in capitals", "POST", "/custom-openings", with(kCustom, "side", "White").dump(),
       "invalid_side"},
      {"no moves", "POST", "/custom-openings",
       with(with(kCustom, "moveSequenceSan", json::array()), "moveSequenceUci", json::array())
           .dump(),
       "invalid_moves"},
      {"SAN and UCI of different lengths", "POST", "/custom-openings",
       with(kCustom, "moveSequenceSan", {"e4", "e5"}).dump(), "invalid_moves"},
      {"SAN with an annotation", "POST", "/custom-openings",
       with(kCustom, "moveSequenceSan", {"e4!!"}).dump(), "invalid_moves"},
      {"UCI off the board", "POST", "/custom-openings",
       with(kCustom, "moveSequenceUci", {"e2e9"}).dump(), "invalid_moves"},
      {"SAN as one text", "POST", "/custom-openings", with(kCustom, "moveSequenceSan", "e4").dump(),
       "invalid_moves"},
      {"601 plies", "POST", "/custom-openings",
       with(with(kCustom, "moveSequenceSan", std::vector<std::string>(601, "Nf3")),
            "moveSequenceUci", std::vector<std::string>(601, "g1f3"))
           .dump(),
       "invalid_moves"},
      {"another start position", "POST", "/custom-openings",
       with(kCustom, "startingFen", kFenAfterE4).dump(), "invalid_starting_fen"},
      {"final position not a FEN", "POST", "/custom-openings",
       with(kCustom, "finalFen", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1").dump(),
       "invalid_final_fen"},
      {"malformed UTF-8", "POST", "/custom-openings",
       R"({"name":")" + std::string("\xC3\x28") + R"("})", "invalid_json"},
      {"JSON nested 100000 deep", "POST", "/favorites", repeat("[", 100000), "invalid_json"},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case sends the session's token, including the register cases, so only the body decides
    // the answer.
    const ApiReply reply = api_.send(c.method, c.path, session.accessToken, c.body);
    EXPECT_EQ(reply.status, 400) << reply.body.dump();
    EXPECT_EQ(reply.code(), c.code);
    // For a refused registration whose e-mail was valid, a new sign-up with the same address must
    // get 201, which proves no account was made. Invalid-email cases are skipped, since their
    // address could never register.
    if (std::string(c.path) == "/auth/register" && std::string(c.code) != "invalid_email") {
      const json refused = json::parse(c.body);
      EXPECT_EQ(api_.post("/auth/register", with(registration, "email", refused["email"])).status,
                201)
          << "the refused sign-up made no account";
    }
  }
  // After all cases the profile is unchanged and all three lists are empty, so no refused PATCH or
  // POST stored anything.
  EXPECT_EQ(api_.get("/auth/me", session.accessToken).body.at("user"), session.user);
  for (const char* path : {"/favorites", "/favorite-variations", "/custom-openings"}) {
    const ApiReply list = api_.get(path, session.accessToken);
    ASSERT_EQ(list.status, 200);
    // begin().value() takes the reply's first member, the list itself, without naming its key,
    // such as "favorites".
    EXPECT_EQ(list.body.begin().value(), json::array()) << path;
  }
}

// Each limit is met exactly with multi-byte characters, whereas one more character is refused in
// the malformed-input test; this shows the limits count characters and include their bound.
TEST_F(ValidationTest, LimitsCountCharactersAndIncludeTheirBound) {
  const SignedIn session = api_.signUp(uniqueEmail());
  const std::string& token = session.accessToken;
  // 120 "é" are 240 bytes and 2000 "ü" are 4000 bytes, far over the character limits if bytes were
  // counted.
  const std::string name = repeat("é", 120);
  const std::string description = repeat("ü", 2000);
  const ApiReply saved = api_.post(
      "/custom-openings", with(with(kCustom, "name", name), "description", description), token);
  ASSERT_EQ(saved.status, 201) << saved.body.dump();
  EXPECT_EQ(saved.body.at("customOpening").at("name"), name);
  EXPECT_EQ(saved.body.at("customOpening").at("description"), description);

  const std::string displayName = repeat("ß", 60);
  // The sent name is 63 characters with its blanks and is still accepted, so trimming happens
  // before the 60-character check.
  EXPECT_EQ(api_.patch("/auth/me", {{"displayName", "  " + displayName + " "}}, token)
                .body.at("user")
                .at("displayName"),
            displayName)
      << "surrounding blanks are dropped";
  // 143360 bytes of JPEG-like data, whose data URL of about 191 thousand characters lies below the
  // size at which the malformed-input test is refused.
  const std::string picture = jpegDataUrl(140 * 1024);
  const ApiReply pictured = api_.patch("/auth/me", {{"avatarUrl", picture}}, token);
  ASSERT_EQ(pictured.status, 200) << pictured.body.dump();
  EXPECT_EQ(pictured.body.at("user").at("avatarUrl"), picture);
  // Sending null clears the picture, and the reply shows null in its place.
  EXPECT_EQ(api_.patch("/auth/me", {{"avatarUrl", nullptr}}, token).body.at("user").at("avatarUrl"),
            nullptr);
}

TEST_F(ValidationTest, SqlInTextFieldsIsStoredAsText) {
  const std::vector<std::string> attacks = {
      "'; DROP TABLE users; --",
      "Robert'); DELETE FROM favorites WHERE ('1'='1",
      "\" OR 1=1 --",
      "x' OR '1'='1",
  };
  // A second account with one favorite checks that nothing the loop sends reaches another user's
  // rows.
  const SignedIn bystander = api_.signUp(uniqueEmail());
  api_.post("/favorites", kFavorite, bystander.accessToken);

  for (std::size_t i = 0; i < attacks.size(); ++i) {
    const std::string& attack = attacks[i];
    SCOPED_TRACE(attack);
    // The address itself also holds a quote and "--", e.g. "o'brien0--@example.org", and must come
    // back unchanged.
    const std::string email = "o'brien" + std::to_string(i) + "--@example.org";
    const ApiReply signedUp = api_.post(
        "/auth/register", {{"email", email}, {"password", attack}, {"displayName", attack}});
    ASSERT_EQ(signedUp.status, 201) << signedUp.body.dump();
    EXPECT_EQ(signedUp.body.at("user").at("displayName"), attack);
    EXPECT_EQ(signedUp.body.at("user").at("email"), email);
    // Signing in with the same text as password shows it was stored and compared exactly as sent.
    const SignedIn session = api_.signIn(email, attack);
    const std::string& token = session.accessToken;
    EXPECT_EQ(api_.patch("/auth/me", {{"displayName", attack + "2"}}, token)
                  .body.at("user")
                  .at("displayName"),
              attack + "2");

    // These replies are not checked here; the lists read below show that each item was stored
    // once.
    api_.post("/favorites", with(kFavorite, "openingName", attack), token);
    api_.post("/favorite-variations", with(kVariation, "variationName", attack), token);
    api_.post("/custom-openings", with(with(kCustom, "name", attack), "description", attack),
              token);
    const json favorites = api_.get("/favorites", token).body.at("favorites");
    const json variations = api_.get("/favorite-variations", token).body.at("favoriteVariations");
    const json lines = api_.get("/custom-openings", token).body.at("customOpenings");
    // Each pass uses a fresh account, so each list holds exactly the one item just added.
    ASSERT_EQ(favorites.size(), 1u);
    ASSERT_EQ(variations.size(), 1u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(favorites[0].at("openingName"), attack);
    EXPECT_EQ(variations[0].at("variationName"), attack);
    EXPECT_EQ(lines[0].at("name"), attack);
    EXPECT_EQ(lines[0].at("description"), attack);
    // An id made of SQL-like text in the path must match no line: 404, and the list still holds
    // its one line.
    EXPECT_EQ(api_.remove("/custom-openings/x%27%20OR%20%271%27%3D%271", token).status, 404);
    EXPECT_EQ(api_.get("/custom-openings", token).body.at("customOpenings").size(), 1u);
  }
  // The bystander's favorite is still there after every pass.
  EXPECT_EQ(api_.get("/favorites", bystander.accessToken).body.at("favorites").size(), 1u);
  // The bystander can still sign in with the address the service returns for it, so its account
  // row is intact.
  api_.signIn(api_.get("/auth/me", bystander.accessToken).body.at("user").at("email"));
}

TEST_F(ValidationTest, TextComesBackAsItWasSent) {
  // Every character that JSON text must escape, and some that it need not.
  std::string description = "\"quoted\" back\\slash /slash \x7F Grünfeld – «Ж» ♞ 𝄞";
  // Adds every control character from 1 to 31, each of which JSON must escape; 0 is left out.
  for (char c = 1; c < 0x20; ++c) description += c;
  const std::string name = "\"Mine\" \\ Caro–Kann ♞";
  const SignedIn session = api_.signUp(uniqueEmail());
  const std::string& token = session.accessToken;
  const ApiReply added = api_.post(
      "/custom-openings", with(with(kCustom, "name", name), "description", description), token);
  ASSERT_EQ(added.status, 201) << added.body.dump();
  EXPECT_EQ(added.body.at("customOpening").at("description"), description);
  api_.post("/favorites", with(kFavorite, "openingName", name), token);
  api_.post("/favorite-variations", with(kVariation, "variationName", name), token);

  // The text is read back through the list as well, not only from the create reply, so that both
  // storage and re-encoding are shown to keep it unchanged.
  const json lines = api_.get("/custom-openings", token).body.at("customOpenings");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].at("description"), description);
  EXPECT_EQ(lines[0].at("name"), name);
  EXPECT_EQ(api_.get("/favorites", token).body.at("favorites").at(0).at("openingName"), name);
  EXPECT_EQ(api_.get("/favorite-variations", token)
                .body.at("favoriteVariations")
                .at(0)
                .at("variationName"),
            name);
}

}  // namespace
}  // namespace vevuru::account::testing
