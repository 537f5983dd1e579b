// The real shell with the real update component under a virtual X display, against an HTTPS
// feed and download server on 127.0.0.1 whose certificate comes from a test CA, with installers
// signed by Debian's minisign tool using a key made for this run. The probe page sends the
// commands that the page's updates button sends and notes every download event it receives on
// the shell's standard error, where the test's installer writes too.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/updater_testing/test_certificates.hpp"
#include "platform/updater_testing/test_https_server.hpp"
#include "platform/updater_testing/test_signer.hpp"
#include "shell_harness.hpp"

namespace vevuru::e2e::shell {
namespace {

namespace fs = std::filesystem;
using platform::updater_testing::Answer;

const fs::path kUpdaterShell = VEVURU_UPDATER_SHELL;

constexpr Rgb kInstalling{255, 255, 0};
constexpr Rgb kRefused{255, 0, 255};
constexpr Rgb kFailed{255, 0, 0};

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// A test installer of at least the given size: it writes its arguments to its standard error,
// which it has from the shell that starts it.
std::string installer(std::size_t size = 0) {
  std::string script = "#!/bin/sh\necho \"installer: $*\" >&2\nexit 0\n";
  while (script.size() < size) script += "# padding, so that the download arrives in pieces\n";
  return script;
}

// What the shell's standard error shows: the channel messages that the probe page noted before
// the installer's line, and the arguments on that line.
struct ShellLog {
  std::vector<nlohmann::json> pageHadBeforeInstaller;
  std::optional<std::string> installerArguments;
};

ShellLog readLog(const fs::path& file) {
  constexpr std::string_view kPage = "page: ";
  constexpr std::string_view kInstaller = "installer: ";
  ShellLog log;
  for (const auto& line : lines(file)) {
    if (line.starts_with(kInstaller) && !log.installerArguments) {
      log.installerArguments = line.substr(kInstaller.size());
    } else if (line.starts_with(kPage) && !log.installerArguments) {
      log.pageHadBeforeInstaller.push_back(nlohmann::json::parse(line.substr(kPage.size())));
    }
  }
  return log;
}

class ShellUpdaterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { adoptOrphans(); }

  void SetUp() override {
    home_ = platform::updater_testing::newTestFolder("shell-updater-e2e");
    server_.emplace(certificates_.serverCertificate, certificates_.serverKey);
  }
  void TearDown() override {
    server_.reset();
    std::error_code ignored;
    fs::remove_all(home_, ignored);
  }

  // The feed offers 0.3.0 for this platform, signed over `signedBytes`, served as `download`.
  void offer(const std::string& signedBytes, Answer download) {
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
    server_->answer("/download/installer", std::move(download));
  }

  Process startShell(const nlohmann::json& settings) const {
    const auto file = home_ / "updater.json";
    std::ofstream(file) << settings.dump();
    return start(kUpdaterShell, {},
                 {{"HOME", home_.string()},
                  {"XDG_DATA_HOME", (home_ / "data").string()},
                  {"TMPDIR", home_.string()},
                  {"VEVURU_E2E_UPDATER_SETTINGS", file.string()}},
                 log());
  }
  // The shell's standard error, which the installer it starts shares.
  fs::path log() const { return home_ / "shell.log"; }

  nlohmann::json settings() const {
    return {{"endpoints", {server_->url("/updates/latest.json")}},
            {"pubkey", signer_.pubkey()},
            {"windows", {{"installMode", "passive"}}},
            {"testCertificateAuthority", certificates_.ca.string()}};
  }

  static inline platform::updater_testing::TestCertificates certificates_;
  static inline platform::updater_testing::TestSigner signer_;
  fs::path home_;
  std::optional<platform::updater_testing::TestHttpsServer> server_;
  Desktop screen_;
};

TEST_F(ShellUpdaterTest, InstallsAVerifiedUpdateOnceThePageHasEveryEventAndEndsWithZero) {
  const std::string script = installer(2'000'000);
  const struct {
    const char* name;
    Answer::Send send;
    nlohmann::json contentLength;
  } cases[] = {
      {"the size stated", Answer::Send::Stated, script.size()},
      {"no size stated", Answer::Send::NoLength, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    offer(script, {.body = script, .send = c.send});
    const Process shell = startShell(settings());
    EXPECT_EQ(shell.waitForExit(), 0);
    // The installer was started without waiting for it; it writes its line soon after.
    std::optional<ShellLog> seen;
    ASSERT_TRUE(pollUntil(30s, [&] {
      return (seen = readLog(log()))->installerArguments.has_value();
    })) << "the installer did not run";
    EXPECT_EQ(seen->installerArguments, "/P /R /UPDATE /ARGS");

    // Everything the page had when the installer started, in the channel's order: the events,
    // a run of "Progress" written once, then the end.
    auto& had = seen->pageHadBeforeInstaller;
    std::sort(had.begin(), had.end(),
              [](const auto& a, const auto& b) { return a.at("index") < b.at("index"); });
    std::vector<std::string> events;
    nlohmann::json stated = "nothing";
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < had.size(); ++i) {
      auto& entry = had[i];
      EXPECT_EQ(entry["index"], i);
      if (entry["end"] == true) {
        events.push_back("end");
        continue;
      }
      auto& message = entry["message"];
      const std::string event =
          message["event"].is_string() ? message["event"].get<std::string>() : message.dump();
      if (event != "Progress" || events.empty() || events.back() != event) events.push_back(event);
      if (event == "Started") stated = message["data"]["contentLength"];
      if (event == "Progress") bytes += message["data"]["chunkLength"].get<std::uint64_t>();
    }
    EXPECT_EQ(events, (std::vector<std::string>{"Started", "Progress", "Finished", "end"}));
    EXPECT_EQ(stated, c.contentLength);
    EXPECT_EQ(bytes, script.size());
  }
}

TEST_F(ShellUpdaterTest, RefusesATamperedDownloadAndRunsOn) {
  const std::string script = installer();
  std::string tampered = script;
  tampered.back() = ' ';
  offer(script, {.body = tampered});
  const Process shell = startShell(settings());
  const auto window = screen_.waitForWindow(shell.pid);
  ASSERT_TRUE(window) << "no window";
  EXPECT_EQ(screen_.waitForPixel(*window, 5, 5, {kRefused, kFailed}), kRefused)
      << "the page did not see the refusal (red: something else failed)";

  EXPECT_TRUE(screen_.showsWindow(shell.pid, 1s)) << "the shell did not run on";
  screen_.close(*window);
  EXPECT_EQ(shell.waitForExit(), 0);
  EXPECT_FALSE(readLog(log()).installerArguments) << "the installer ran";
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
}  // namespace vevuru::e2e::shell
