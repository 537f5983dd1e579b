// The real shell with the real update component under a virtual X display, against an HTTPS
// feed and download server on 127.0.0.1 whose certificate comes from a test CA, with installers
// signed by Debian's minisign tool using a key made for this run. The probe page sends the
// commands that the page's updates button sends.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "ShellHarness.hpp"
#include "platform/updater_testing/TestCertificates.hpp"
#include "platform/updater_testing/TestHttpsServer.hpp"
#include "platform/updater_testing/TestSigner.hpp"

namespace vevuru::e2e {
namespace {

namespace fs = std::filesystem;
using updater::testing::Answer;

const fs::path kUpdaterShell = VEVURU_UPDATER_SHELL;

constexpr Rgb kInstalling{255, 255, 0};
constexpr Rgb kRefused{255, 0, 255};
constexpr Rgb kFailed{255, 0, 0};

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

class ShellUpdaterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { adoptOrphans(); }

  void SetUp() override {
    home_ = updater::testing::newTestFolder("shell-updater-e2e");
    server_.emplace(certificates_.serverCertificate, certificates_.serverKey);
  }
  void TearDown() override {
    server_.reset();
    std::error_code ignored;
    fs::remove_all(home_, ignored);
  }

  // A test installer that writes its arguments into the marker file.
  std::string installer() const { return "#!/bin/sh\necho \"$@\" > '" + marker().string() + "'\n"; }
  fs::path marker() const { return home_ / "installed"; }

  // The feed offers 0.3.0 for this platform, signed over `signedBytes`, served as `served`.
  void offer(const std::string& signedBytes, const std::string& served) {
    const nlohmann::json feed = {
        {"version", "0.3.0"},
        {"notes", "Faster search"},
        {"pub_date", "2026-12-16T10:00:00Z"},
        {"platforms",
         {{"linux-x86_64",
           {{"url", server_->url("/download/installer")},
            {"signature", signer_.sign(bytesOf(signedBytes))}}}}},
    };
    server_->answer("/updates/latest.json",
                    {.body = feed.dump(), .contentType = "application/json"});
    server_->answer("/download/installer", {.body = served});
  }

  Process startShell(const nlohmann::json& settings) const {
    const auto file = home_ / "updater.json";
    std::ofstream(file) << settings.dump();
    return start(kUpdaterShell, {},
                 {{"HOME", home_.string()},
                  {"XDG_DATA_HOME", (home_ / "data").string()},
                  {"TMPDIR", home_.string()},
                  {"VEVURU_E2E_UPDATER_SETTINGS", file.string()}});
  }

  nlohmann::json settings() const {
    return {{"endpoints", {server_->url("/updates/latest.json")}},
            {"pubkey", signer_.pubkey()},
            {"windows", {{"installMode", "passive"}}},
            {"testCertificateAuthority", certificates_.ca.string()}};
  }

  static inline updater::testing::TestCertificates certificates_;
  static inline updater::testing::TestSigner signer_;
  fs::path home_;
  std::optional<updater::testing::TestHttpsServer> server_;
  Desktop screen_;
};

TEST_F(ShellUpdaterTest, InstallsAVerifiedUpdateAndEndsWithZero) {
  offer(installer(), installer());
  const Process shell = startShell(settings());
  EXPECT_EQ(shell.waitForExit(), 0);
  // The installer was started without waiting for it; it writes the marker soon after.
  ASSERT_TRUE(pollUntil(30s, [&] { return fs::exists(marker()); })) << "the installer did not run";
  EXPECT_EQ(updater::testing::readFile(marker()), "/P /R /UPDATE /ARGS\n");
}

TEST_F(ShellUpdaterTest, RefusesATamperedDownloadAndRunsOn) {
  std::string tampered = installer();
  tampered.back() = ' ';
  offer(installer(), tampered);
  const Process shell = startShell(settings());
  const auto window = screen_.waitForWindow(shell.pid);
  ASSERT_TRUE(window) << "no window";
  EXPECT_EQ(screen_.waitForPixel(*window, 5, 5, {kRefused, kFailed}), kRefused)
      << "the page did not see the refusal (red: something else failed)";
  EXPECT_FALSE(fs::exists(marker()));

  EXPECT_TRUE(screen_.showsWindow(shell.pid, 1s)) << "the shell did not run on";
  screen_.close(*window);
  EXPECT_EQ(shell.waitForExit(), 0);
  EXPECT_FALSE(fs::exists(marker()));
}

TEST_F(ShellUpdaterTest, AnUpdateSectionThatCannotBeUsedEndsTheStartWith101) {
  auto insecure = settings();
  insecure["endpoints"] = {"http://127.0.0.1:1/updates/latest.json"};
  auto unreadable = settings();
  unreadable.erase("pubkey");
  const struct {
    const char* name;
    nlohmann::json settings;
  } cases[] = {
      {"an endpoint that is not HTTPS", insecure},
      {"no public key", unreadable},
      {"no section at all", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Process shell = startShell(c.settings);
    EXPECT_EQ(shell.waitForExit(), 101);
  }
}

}  // namespace
}  // namespace vevuru::e2e
