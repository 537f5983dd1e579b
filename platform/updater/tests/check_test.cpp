// The feed check against a real HTTPS server on 127.0.0.1 whose certificate comes from a test
// CA made for this run.

#include <gtest/gtest.h>

#include <variant>

#include "platform/updater/update_check.hpp"
#include "platform/updater_testing/test_certificates.hpp"
#include "platform/updater_testing/test_https_server.hpp"

namespace vevuru::platform::updater {
namespace {

using nlohmann::json;
using updater_testing::Answer;
using updater_testing::TestCertificates;
using updater_testing::TestHttpsServer;

// The running app is version 0.2.0 on target linux-x86_64 with installer kind deb. The cases below
// expect the feed key linux-x86_64-deb to be tried before linux-x86_64.
const UpdaterEnvironment kEnvironment{"Vevuru Chess", platform::SemanticVersion::parse("0.2.0"),
                                      "linux-x86_64", "deb"};

// A check has three possible results: no update, an update with its version and download URL, or a
// CheckError whose text must match.
struct NoUpdate {};
struct Offered {
  std::string version;
  std::string url;
};
struct Fails {
  std::string text;
  // When set, only the start of the error text is compared, for errors that carry further detail
  // after it.
  bool prefixOnly = false;
};
using Outcome = std::variant<NoUpdate, Offered, Fails>;

// A platform entry with a URL and a non-empty signature; the cases show that an entry lacking a
// signature is passed over.
json entry(const std::string& url) { return {{"url", url}, {"signature", "c2lnbmF0dXJl"}}; }

// Serialises a feed with the given version, fixed notes and the given platforms object.
std::string feed(const std::string& version, json platforms) {
  return json{{"version", version}, {"notes", "New lines"}, {"platforms", std::move(platforms)}}
      .dump();
}

// Builds a 200 answer sent with the JSON content type.
Answer jsonAnswer(std::string body) {
  return {.status = 200, .body = std::move(body), .contentType = "application/json"};
}

class CheckTest : public ::testing::Test {
 protected:
  // One CA and one server serve the whole suite. They are made here rather than during static
  // initialisation because making them runs openssl and starts a thread.
  static void SetUpTestSuite() {
    certificates_ = new TestCertificates();
    server_ = new TestHttpsServer(certificates_->serverCertificate, certificates_->serverKey);
  }
  static void TearDownTestSuite() {
    // Destruction runs in reverse of creation: the server stops before the certificate folder is
    // removed.
    delete server_;
    delete certificates_;
  }

  // The client trusts the test CA, so the suite's server passes the certificate check.
  static HttpsClient client() { return HttpsClient("vevuru-updater/test", certificates_->ca); }
  // The settings hold the one endpoint, an empty public key and the test CA.
  static UpdateSettings settingsFor(const std::string& url) {
    return {.endpoints = {url},
            .pubkey = "",
            .installMode = InstallMode::Passive,
            .testCertificateAuthority = certificates_->ca};
  }

  static TestCertificates* certificates_;
  static TestHttpsServer* server_;
};

// Set in SetUpTestSuite and null outside the suite.
TestCertificates* CheckTest::certificates_ = nullptr;
TestHttpsServer* CheckTest::server_ = nullptr;

// Runs the check and compares its result with the expected outcome. Only a CheckError counts as a
// failure outcome, so any other exception escapes and fails the test. The ASSERTs here return from
// this function only.
void expectOutcome(const std::function<std::optional<Update>()>& check, const Outcome& expected) {
  try {
    const auto update = check();
    if (std::holds_alternative<NoUpdate>(expected)) {
      // The message is built only when the expectation fails, that is, only when an update exists,
      // so the dereference has something to read.
      EXPECT_FALSE(update) << "offered " << update->version.toString();
    } else if (const auto* offered = std::get_if<Offered>(&expected)) {
      ASSERT_TRUE(update) << "no update offered";
      EXPECT_EQ(update->version.toString(), offered->version);
      EXPECT_EQ(update->downloadUrl, offered->url);
    } else {
      ADD_FAILURE() << "the check did not fail";
    }
  } catch (const CheckError& failure) {
    const auto* fails = std::get_if<Fails>(&expected);
    ASSERT_TRUE(fails) << "failed: " << failure.what();
    if (fails->prefixOnly) {
      // Used for prefixOnly cases, where the text that follows the prefix varies.
      EXPECT_TRUE(std::string_view(failure.what()).starts_with(fails->text)) << failure.what();
    } else {
      EXPECT_EQ(failure.what(), fails->text);
    }
  }
}

TEST_F(CheckTest, FollowsTheFeedThroughEveryEdgeCase) {
  const json both = {{"linux-x86_64-deb", entry("https://dl/deb")},
                     {"linux-x86_64", entry("https://dl/plain")}};
  const json plainOnly = {{"linux-x86_64", entry("https://dl/plain")}};
  const std::string fallback =
      "None of the fallback platforms `[\"linux-x86_64-deb\", \"linux-x86_64\"]` were found in the "
      "response `platforms` object";
  // Each case has a name, the server's answer and the expected outcome, and may carry check
  // options; the options default to none.
  const struct {
    const char* name;
    Answer answer;
    Outcome expected;
    CheckOptions options = {};
  } cases[] = {
      {"204 answers that there is no update", {.status = 204}, NoUpdate{}},
      {"the running version", jsonAnswer(feed("0.2.0", both)), NoUpdate{}},
      {"the running version written with a v", jsonAnswer(feed("v0.2.0", both)), NoUpdate{}},
      {"an older version", jsonAnswer(feed("0.1.9", both)), NoUpdate{}},
      {"a pre-release of the running version is older", jsonAnswer(feed("0.2.0-beta.1", both)),
       NoUpdate{}},
      {"a pre-release of the next version is newer", jsonAnswer(feed("0.3.0-beta.1", both)),
       Offered{"0.3.0-beta.1", "https://dl/deb"}},
      {"a newer version, leading v characters removed", jsonAnswer(feed("vv0.3.0", both)),
       Offered{"0.3.0", "https://dl/deb"}},
      {"build metadata of the running version ranks above none",
       jsonAnswer(feed("0.2.0+build.5", both)), Offered{"0.2.0+build.5", "https://dl/deb"}},
      {"\"name\" in place of \"version\"",
       jsonAnswer(json{{"name", "0.3.0"}, {"platforms", both}}.dump()),
       Offered{"0.3.0", "https://dl/deb"}},
      {"the target alone when the kind's key is missing", jsonAnswer(feed("0.3.0", plainOnly)),
       Offered{"0.3.0", "https://dl/plain"}},
      {"the target alone when the kind's entry has no signature",
       jsonAnswer(feed("0.3.0", {{"linux-x86_64-deb", {{"url", "https://dl/deb"}}},
                                 {"linux-x86_64", entry("https://dl/plain")}})),
       Offered{"0.3.0", "https://dl/plain"}},
      {"only another platform's entry",
       jsonAnswer(feed("0.3.0", {{"windows-x86_64", entry("https://dl/w")}})), Fails{fallback}},
      {"only another platform's entry, and no newer version",
       jsonAnswer(feed("0.2.0", {{"windows-x86_64", entry("https://dl/w")}})), Fails{fallback}},
      {"top-level url and signature without platforms",
       jsonAnswer(
           json{{"version", "0.3.0"}, {"url", "https://dl/any"}, {"signature", "c2ln"}}.dump()),
       Offered{"0.3.0", "https://dl/any"}},
      {"no platforms and no url",
       jsonAnswer(json{{"version", "0.3.0"}, {"signature", "c2ln"}}.dump()),
       Fails{"the `url` field was not set on the updater response"}},
      {"no platforms and no signature",
       jsonAnswer(json{{"version", "0.3.0"}, {"url", "https://dl/any"}}.dump()),
       Fails{"the `signature` field was not set on the updater response"}},
      {"the server fails",
       {.status = 500, .body = "oops"},
       Fails{"Could not fetch a valid release JSON from the remote"}},
      {"the body is not JSON", jsonAnswer("<html>"),
       Fails{"error decoding response body: the update feed is not JSON"}},
      {"no version", jsonAnswer(json{{"platforms", both}}.dump()),
       Fails{"missing field `version`"}},
      {"a version that is none", jsonAnswer(feed("zero", both)),
       Fails{"invalid value for `version`: ", true}},
      {"a date that is no RFC 3339 date-time",
       jsonAnswer(
           json{{"version", "0.3.0"}, {"pub_date", "16 Dec 2026"}, {"platforms", both}}.dump()),
       Fails{"invalid value for `pub_date`: ", true}},
      {"a downgrade when the caller allows it", jsonAnswer(feed("0.1.0", both)),
       Offered{"0.1.0", "https://dl/deb"},
       CheckOptions{.request = {}, .target = std::nullopt, .allowDowngrades = true}},
      {"the caller's target",
       jsonAnswer(feed("0.3.0", {{"windows-x86_64", entry("https://dl/w")}})),
       Offered{"0.3.0", "https://dl/w"},
       CheckOptions{.request = {}, .target = "windows-x86_64", .allowDowngrades = false}},
  };
  // Each case gets its own path, such as /case-0/updates/latest.json, so an answer set for an
  // earlier case on the shared server never serves a later one.
  int number = 0;
  for (const auto& c : cases) {
    // Adds the case's name to every failure reported in this iteration.
    SCOPED_TRACE(c.name);
    const std::string path = "/case-" + std::to_string(number++) + "/updates/latest.json";
    server_->answer(path, c.answer);
    expectOutcome(
        [&] {
          // The lambda runs inside expectOutcome before the loop moves on, so it can capture the
          // case by reference.
          return checkForUpdate(client(), settingsFor(server_->url(path)), kEnvironment, c.options);
        },
        c.expected);
  }
}

// The feed's version has a leading v and its date a lower-case t, so the reply shows what is
// normalised and what is kept raw.
TEST_F(CheckTest, RepliesWithTheUpdatesMetadataAndAsksForJson) {
  server_->answer("/meta/updates/latest.json",
                  jsonAnswer(json{{"version", "v0.3.0"},
                                  {"notes", "Faster search"},
                                  {"pub_date", "2026-12-16t10:00:00.5+01:00"},
                                  {"platforms", {{"linux-x86_64", entry("https://dl/plain")}}}}
                                 .dump()));
  const auto update = checkForUpdate(
      client(), settingsFor(server_->url("/meta/updates/latest.json")), kEnvironment, {});
  ASSERT_TRUE(update);
  // The reply carries the id passed in (7), the running version 0.2.0, the version without its v,
  // the date with T upper-cased, the notes as body, and the raw feed unchanged.
  const auto reply = update->metadata(7);
  EXPECT_EQ(reply["rid"], 7);
  EXPECT_EQ(reply["currentVersion"], "0.2.0");
  EXPECT_EQ(reply["version"], "0.3.0");
  EXPECT_EQ(reply["date"], "2026-12-16T10:00:00.5+01:00");
  EXPECT_EQ(reply["body"], "Faster search");
  EXPECT_EQ(reply["rawJson"]["version"], "v0.3.0");

  // The server lower-cases header names, so these lookups match whatever case the client sent.
  const auto headers = server_->lastRequestHeaders("/meta/updates/latest.json");
  EXPECT_EQ(headers.at("accept"), "application/json");
  EXPECT_EQ(headers.at("user-agent"), "vevuru-updater/test");
}

TEST_F(CheckTest, NotesAndDateAreNullWhenTheFeedHasNone) {
  server_->answer(
      "/bare/updates/latest.json",
      jsonAnswer(
          json{{"version", "0.3.0"}, {"url", "https://dl/any"}, {"signature", "c2ln"}}.dump()));
  // This feed has neither notes nor pub_date, which the reply must show as null rather than as
  // empty text.
  const auto update = checkForUpdate(
      client(), settingsFor(server_->url("/bare/updates/latest.json")), kEnvironment, {});
  ASSERT_TRUE(update);
  EXPECT_TRUE(update->metadata(1)["date"].is_null());
  EXPECT_TRUE(update->metadata(1)["body"].is_null());
}

TEST_F(CheckTest, FailsWithoutEndpointsOrWhenNoRequestGetsThrough) {
  // Two more servers, each on its own free port: one with a self-signed certificate, and one with
  // a CA-issued certificate for another host name only.
  const TestHttpsServer selfSigned(certificates_->selfSignedCertificate,
                                   certificates_->selfSignedKey);
  const TestHttpsServer otherHost(certificates_->otherHostCertificate, certificates_->otherHostKey);
  // Nothing is expected to be listening on port 1 of 127.0.0.1.
  const std::string closedPort = "https://127.0.0.1:1/updates/latest.json";
  const struct {
    const char* name;
    std::vector<std::string> endpoints;
    std::optional<std::filesystem::path> ca;
    std::string text;
  } cases[] = {
      {"no endpoint", {}, certificates_->ca, "Updater does not have any endpoints set."},
      {"nothing listens", {closedPort}, certificates_->ca, "Failed to connect to 127.0.0.1 port 1"},
      {"a certificate that no trusted CA issued",
       {selfSigned.url("/updates/latest.json")},
       certificates_->ca,
       "SSL certificate problem"},
      {"a certificate for another host",
       {otherHost.url("/updates/latest.json")},
       certificates_->ca,
       "SSL: no alternative certificate subject name matches target host name '127.0.0.1'"},
      {"the test CA not trusted",
       {server_->url("/meta/updates/latest.json")},
       std::nullopt,
       "SSL certificate problem"},
  };
  // Each case must fail with an error whose text starts with the given text; the rest varies with
  // the connection.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const UpdateSettings settings{.endpoints = c.endpoints,
                                  .pubkey = "",
                                  .installMode = InstallMode::Passive,
                                  .testCertificateAuthority = c.ca};
    // The client trusts the case's CA, if any. The last case trusts none, so even the suite's own
    // server is refused.
    const HttpsClient httpsClient("vevuru-updater/test", c.ca);
    expectOutcome([&] { return checkForUpdate(httpsClient, settings, kEnvironment, {}); },
                  Fails{c.text, true});
  }
}

TEST_F(CheckTest, ReadsTheCallersRequestOptionsAndRefusesMalformedOnes) {
  // Reads the options from a JSON object: extra headers, a timeout in milliseconds, a target and
  // the downgrade flag.
  const auto options = CheckOptions::read({{"headers", {{"X-Channel", "beta"}}},
                                           {"timeout", 5000},
                                           {"target", "windows-x86_64"},
                                           {"allowDowngrades", true}});
  EXPECT_EQ(options.request.headers.at("X-Channel"), "beta");
  EXPECT_EQ(options.request.timeout, std::chrono::milliseconds(5000));
  EXPECT_EQ(options.target, "windows-x86_64");
  EXPECT_TRUE(options.allowDowngrades);

  // Each of these must throw std::invalid_argument: a header value with CR LF in it, a header
  // value that is not a string, a negative timeout, a target or downgrade flag of the wrong type,
  // and an array in place of an object.
  const json bad[] = {
      {{"headers", {{"X-Split", "a\r\nInjected: yes"}}}},
      {{"headers", {{"X-Number", 5}}}},
      {{"timeout", -1}},
      {{"target", 5}},
      {{"allowDowngrades", "yes"}},
      json::array(),
  };
  for (const auto& args : bad) {
    // The failing input is shown as JSON alongside any failure.
    SCOPED_TRACE(args.dump());
    EXPECT_THROW(CheckOptions::read(args), std::invalid_argument);
  }
}

}  // namespace
}  // namespace vevuru::platform::updater
