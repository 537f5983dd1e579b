// Downloads from a real HTTPS server on 127.0.0.1, signed with Debian's minisign tool using keys
// made for this run; the scripted sending modes force the faults of a broken server.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/updater/installer.hpp"
#include "platform/updater/minisign.hpp"
#include "platform/updater/update_download.hpp"
#include "platform/updater_testing/test_certificates.hpp"
#include "platform/updater_testing/test_https_server.hpp"
#include "platform/updater_testing/test_signer.hpp"

namespace vevuru::platform::updater {
namespace {

namespace fs = std::filesystem;
using updater_testing::Answer;

// Copies the text byte for byte; a case's signature matches a body only when it has exactly these
// bytes.
std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// A test installer: a script, long enough to arrive in many pieces.
std::string installerScript() {
  // Starts as a 25-byte shell script, and each pass of the loop adds a 48-byte comment line, so it
  // stops after 6,250 lines at 300,025 bytes, the first size at or past 300,000.
  std::string script = "#!/bin/sh\necho installed\n";
  while (script.size() < 300'000) script += "# padding to make the download arrive in pieces\n";
  return script;
}

// Tallies what the download callbacks report during one install: progressBeforeStarted counts
// pieces reported before any start, and afterFinished counts pieces reported after a finish; the
// test expects both to stay zero.
struct Heard {
  int started = 0;
  std::optional<std::uint64_t> contentLength;
  std::uint64_t progressBytes = 0;
  int progressBeforeStarted = 0;
  int finished = 0;
  int afterFinished = 0;
};

class DownloadTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite, so every case shares one server and both signers. Only
  // signer_'s key is ever passed to verifyDownload, so signatures made by otherSigner_ fail there.
  static void SetUpTestSuite() {
    certificates_ = new updater_testing::TestCertificates();
    server_ = new updater_testing::TestHttpsServer(certificates_->serverCertificate,
                                                   certificates_->serverKey);
    signer_ = new updater_testing::TestSigner();
    otherSigner_ = new updater_testing::TestSigner();
  }
  // Deletes in reverse order of creation: the server was built from certificates_'s certificate
  // and key, so those are deleted last.
  static void TearDownTestSuite() {
    delete otherSigner_;
    delete signer_;
    delete server_;
    delete certificates_;
  }

  // Downloads, verifies and prepares the installer, as an install does, recording the events.
  static fs::path install(const std::string& path, const std::string& signature, Heard& heard) {
    // Passes certificates_->ca, taken from the same TestCertificates that supplied the server's
    // certificate and key.
    const HttpsClient client("vevuru-updater/test", certificates_->ca);
    // downloadUrl points at the path the case registered, and signature carries the case's
    // signature text to verifyDownload below.
    Update update{.currentVersion = platform::SemanticVersion::parse("0.2.0"),
                  .version = platform::SemanticVersion::parse("0.3.0"),
                  .date = std::nullopt,
                  .body = std::nullopt,
                  .downloadUrl = server_->url(path),
                  .signature = signature,
                  .rawJson = nullptr};
    // The lambdas capture heard by reference, so the counts reach the caller even when
    // verification or preparation throws afterwards.
    const auto bytes = downloadUpdate(client, update, {},
                                      {
                                          .started =
                                              [&](std::optional<std::uint64_t> length) {
                                                ++heard.started;
                                                heard.contentLength = length;
                                              },
                                          .progress =
                                              [&](std::size_t piece) {
                                                heard.progressBytes += piece;
                                                if (heard.started == 0)
                                                  ++heard.progressBeforeStarted;
                                                if (heard.finished > 0) ++heard.afterFinished;
                                              },
                                          .finished = [&] { ++heard.finished; },
                                      });
    // If this throws, prepareInstaller is never reached, so the wrong-key and flipped-byte cases
    // fail before any program is made.
    verifyDownload(bytes, update.signature, signer_->pubkey());
    // Returns the path of the prepared program; the test checks it and then removes its folder.
    return prepareInstaller(bytes, "vevuru-test-0.3.0");
  }

  // Static because SetUpTestSuite and TearDownTestSuite are static; they are null outside the
  // suite's lifetime.
  static updater_testing::TestCertificates* certificates_;
  static updater_testing::TestHttpsServer* server_;
  static updater_testing::TestSigner* signer_;
  static updater_testing::TestSigner* otherSigner_;
};

updater_testing::TestCertificates* DownloadTest::certificates_ = nullptr;
updater_testing::TestHttpsServer* DownloadTest::server_ = nullptr;
updater_testing::TestSigner* DownloadTest::signer_ = nullptr;
updater_testing::TestSigner* DownloadTest::otherSigner_ = nullptr;

TEST_F(DownloadTest, InstallsOnlyWhatTheKeySignedAndReportsItsProgress) {
  const std::string script = installerScript();
  std::string flipped = script;
  // Flips the lowest bit of the middle byte while the case still signs the unflipped script, so
  // the length and progress are unchanged and only verification fails.
  flipped[flipped.size() / 2] ^= 0x01;
  // The script plus 14 bytes. The Longer mode sends those 14 beyond the stated length, and the
  // case signs all of longer, so the script-sized part the client keeps fails verification.
  const std::string longer = script + "echo appended\n";
  const std::uint64_t size = script.size();

  // Initializers are positional. Cases that stop at the eighth value keep finished at its default
  // of 1, so the zero-length case expects finished once with started never called. The truncated
  // and missing cases spell out every field. The truncated case's progressBytes is ignored and
  // checked below with a bound instead.
  const struct {
    const char* name;
    Answer answer;
    std::string signature;
    std::optional<std::string> failure;  // none: installed
    bool prefixOnly = false;
    int started = 1;
    std::optional<std::uint64_t> contentLength;
    std::uint64_t progressBytes = 0;
    int finished = 1;
  } cases[] = {
      {"a prehashed signature",
       {.body = script},
       signer_->sign(bytesOf(script)),
       std::nullopt,
       false,
       1,
       size,
       size},
      {"a legacy signature",
       {.body = script},
       signer_->sign(bytesOf(script), true),
       std::nullopt,
       false,
       1,
       size,
       size},
      {"no Content-Length",
       {.body = script, .send = Answer::Send::NoLength},
       signer_->sign(bytesOf(script)),
       std::nullopt,
       false,
       1,
       std::nullopt,
       size},
      {"a signature by another key",
       {.body = script},
       otherSigner_->sign(bytesOf(script)),
       "The signature was created with a different key than the one provided",
       false,
       1,
       size,
       size},
      {"a flipped byte",
       {.body = flipped},
       signer_->sign(bytesOf(script)),
       "The signature verification failed",
       false,
       1,
       size,
       size},
      {"a body longer than stated, of which only the stated bytes are taken",
       {.body = longer, .send = Answer::Send::Longer, .extra = longer.size() - script.size()},
       signer_->sign(bytesOf(longer)),
       "The signature verification failed",
       false,
       1,
       size,
       size},
      {"a truncated body",
       {.body = script, .send = Answer::Send::Truncated},
       signer_->sign(bytesOf(script)),
       "transfer closed with ",
       true,
       1,
       size,
       0,
       0},
      {"a zero-length body",
       {.body = ""},
       signer_->sign({}),
       "invalid updater binary format",
       false,
       0,
       std::nullopt,
       0},
      {"a signed file that is no installer",
       {.body = "plain text"},
       signer_->sign(bytesOf("plain text")),
       "invalid updater binary format",
       false,
       1,
       10,
       10},
      {"a missing download",
       {.status = 404, .body = "gone"},
       signer_->sign(bytesOf(script)),
       "Download request failed with status: 404 Not Found",
       false,
       0,
       std::nullopt,
       0,
       0},
  };
  // Each case registers its answer under a path no other case uses, such as /download-0 or
  // /download-1.
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = "/download-" + std::to_string(number++);
    server_->answer(path, c.answer);
    Heard heard;
    try {
      const auto installer = install(path, c.signature, heard);
      // gtest evaluates the streamed message only when the expectation fails, which is only when
      // failure holds text to dereference.
      EXPECT_FALSE(c.failure) << "installed, expected: " << *c.failure;
      // Every successful case must yield the unaltered script, whatever body or mode the server
      // used.
      EXPECT_EQ(updater_testing::readFile(installer), script);
      EXPECT_TRUE((fs::status(installer).permissions() & fs::perms::owner_exec) != fs::perms::none);
      // Removes the whole folder prepareInstaller made, not just the program, so the cases leave
      // no files behind.
      fs::remove_all(installer.parent_path());
    } catch (const std::exception& failure) {
      // A fatal assertion: an unexpected failure ends the whole test and skips the remaining
      // cases.
      ASSERT_TRUE(c.failure) << "failed: " << failure.what();
      // Only the truncated case sets prefixOnly, so only its message is compared by its start.
      if (c.prefixOnly) {
        EXPECT_TRUE(std::string_view(failure.what()).starts_with(*c.failure)) << failure.what();
      } else {
        EXPECT_EQ(failure.what(), *c.failure);
      }
    }
    // These checks run whether the install succeeded or threw.
    EXPECT_EQ(heard.started, c.started);
    EXPECT_EQ(heard.contentLength, c.contentLength);
    // For a truncated transfer, the test requires only that fewer than size bytes were reported.
    if (c.answer.send == Answer::Send::Truncated) {
      EXPECT_LT(heard.progressBytes, size);
    } else {
      EXPECT_EQ(heard.progressBytes, c.progressBytes);
    }
    EXPECT_EQ(heard.finished, c.finished);
    // No case may report a piece before started or after finished.
    EXPECT_EQ(heard.progressBeforeStarted, 0);
    EXPECT_EQ(heard.afterFinished, 0);
  }
}

TEST_F(DownloadTest, AsksForAnOctetStream) {
  // This test stops at the download, so no signature check runs and the signature is left empty.
  server_->answer("/accept", {.body = "#!/bin/sh\n"});
  const HttpsClient client("vevuru-updater/test", certificates_->ca);
  const Update update{.currentVersion = {},
                      .version = {},
                      .date = std::nullopt,
                      .body = std::nullopt,
                      .downloadUrl = server_->url("/accept"),
                      .signature = "",
                      .rawJson = nullptr};
  // Positional callbacks in the order started, progress, finished, all doing nothing.
  downloadUpdate(client, update, {}, {[](auto) {}, [](auto) {}, [] {}});
  // Looks up the accept header the server recorded for the last request to this path.
  EXPECT_EQ(server_->lastRequestHeaders("/accept").at("accept"), "application/octet-stream");
}

}  // namespace
}  // namespace vevuru::platform::updater
