/*
 * Tests reading the updater's settings section from JSON: endpoints, public key and install mode,
 * the defaults for missing fields, and the messages for sections that are not settings. Also
 * checks that a test certificate authority is accepted only in builds that allow one, and that RFC
 * 3339 timestamps parse and are written back in one normal form.
 */
#include <gtest/gtest.h>

#include "platform/updater/date_time.hpp"
#include "platform/updater/update_settings.hpp"

namespace vevuru::platform::updater {
namespace {

using nlohmann::json;

TEST(UpdateSettings, ReadsTheSectionAndRefusesWhatIsNotUpdateSettings) {
  // A 152-character key is read back unchanged, and installMode comes from the nested windows
  // object.
  const std::string pubkey(152, 'A');
  const auto read =
      UpdateSettings::read({{"endpoints", {"https://updates.example.org/updates/latest.json"}},
                            {"pubkey", pubkey},
                            {"windows", {{"installMode", "quiet"}}}});
  EXPECT_EQ(read.endpoints,
            std::vector<std::string>{"https://updates.example.org/updates/latest.json"});
  EXPECT_EQ(read.pubkey, pubkey);
  EXPECT_EQ(read.installMode, InstallMode::Quiet);
  EXPECT_FALSE(read.testCertificateAuthority);
  // With only pubkey given, installMode defaults to Passive and endpoints to an empty list.
  EXPECT_EQ(UpdateSettings::read({{"pubkey", ""}}).installMode, InstallMode::Passive);
  EXPECT_TRUE(UpdateSettings::read({{"pubkey", ""}}).endpoints.empty());

  // Every structural failure shares this prefix; the message for a non-HTTPS endpoint stands
  // alone.
  const std::string unreadable = "the updater settings cannot be read: ";
  // The second HTTP case shows that every endpoint is checked, not just the first, and that an
  // upper-case scheme is refused too.
  const struct {
    const char* name;
    json section;
    std::string failure;
  } cases[] = {
      {"plain HTTP",
       {{"endpoints", {"http://updates.example.org/latest.json"}}, {"pubkey", ""}},
       "The configured updater endpoint must use a secure protocol like `https`."},
      {"a second endpoint on plain HTTP",
       {{"endpoints", {"https://a.example.org/l.json", "HTTP://b.example.org/l.json"}},
        {"pubkey", ""}},
       "The configured updater endpoint must use a secure protocol like `https`."},
      {"no object", json::array(), unreadable + "expected an object, found []"},
      {"endpoints that are no list",
       {{"endpoints", "https://a"}, {"pubkey", ""}},
       unreadable + "`endpoints` must be a list of URLs"},
      {"an endpoint that is no URL",
       {{"endpoints", {"updates/latest.json"}}, {"pubkey", ""}},
       unreadable + "invalid endpoint URL \"updates/latest.json\""},
      {"no public key", {{"endpoints", json::array()}}, unreadable + "`pubkey` must be a text"},
      {"an unknown install mode",
       {{"pubkey", ""}, {"windows", {{"installMode", "loud"}}}},
       unreadable + "unknown `installMode` \"loud\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      UpdateSettings::read(c.section);
      // Reached only if read returns, so an accepted section counts as a failure; only
      // std::invalid_argument is caught.
      ADD_FAILURE() << "read";
    } catch (const std::invalid_argument& failure) {
      EXPECT_EQ(failure.what(), c.failure);
    }
  }
}

TEST(UpdateSettings, TakesATestCaOnlyInABuildThatAllowsOne) {
  const json section = {{"pubkey", ""}, {"testCertificateAuthority", "/tmp/ca.pem"}};
  // The expectation follows testCertificateAuthorityAllowed(), so the test passes in both kinds of
  // build.
  if (testCertificateAuthorityAllowed()) {
    EXPECT_EQ(UpdateSettings::read(section).testCertificateAuthority, "/tmp/ca.pem");
  } else {
    EXPECT_THROW(UpdateSettings::read(section), std::invalid_argument);
  }
}

TEST(DateTime, ReadsRfc3339AndWritesItBack) {
  // Lower-case t and z, a space separator, a leap second and a three-digit fraction are all
  // accepted. The output uses upper-case T, keeps the fraction as written, and writes +00:00 as Z.
  const std::pair<const char*, const char*> valid[] = {
      {"2026-12-16T10:00:00Z", "2026-12-16T10:00:00Z"},
      {"2026-12-16t10:00:00z", "2026-12-16T10:00:00Z"},
      {"2026-12-16 10:00:00.250+01:30", "2026-12-16T10:00:00.250+01:30"},
      {"2024-02-29T23:59:60-05:00", "2024-02-29T23:59:60-05:00"},
      {"2026-12-16T10:00:00+00:00", "2026-12-16T10:00:00Z"},
  };
  for (const auto& [text, written] : valid) {
    SCOPED_TRACE(text);
    EXPECT_EQ(DateTime::parse(text).toRfc3339(), written);
  }
  // Refused: a date without a time, month 13, 29 February in 2025 (not a leap year), hour 24, no
  // offset, a dot without digits, trailing text, and another format entirely.
  const char* invalid[] = {"2026-12-16",
                           "2026-13-01T00:00:00Z",
                           "2025-02-29T00:00:00Z",
                           "2026-12-16T24:00:00Z",
                           "2026-12-16T10:00:00",
                           "2026-12-16T10:00:00.Z",
                           "2026-12-16T10:00:00Z trailing",
                           "16 Dec 2026"};
  for (const char* text : invalid) {
    SCOPED_TRACE(text);
    EXPECT_THROW(DateTime::parse(text), std::invalid_argument);
  }
}

}  // namespace
}  // namespace vevuru::platform::updater
