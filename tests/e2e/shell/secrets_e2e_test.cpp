// The shell's Secret Service command under a real Secret Service: this test runs inside its own
// D-Bus session (run-on-own-desktop), where it starts gnome-keyring-daemon unlocked with a test
// password. A probe page drives the command from inside the real shell and paints the window
// with the outcome; the test process reads the same keyring through libsecret.

#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <unistd.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "session_keyring.hpp"
#include "shell_harness.hpp"
#include "test_account_service.hpp"

namespace vevuru::e2e::shell {
namespace {

namespace fs = std::filesystem;

const fs::path kSecretsProbeShell = VEVURU_SECRETS_PROBE_SHELL;
// The trainer as built, pointed at the test's account service.
const fs::path kTrainer = VEVURU_RETARGETED_TRAINER;

constexpr Rgb kLaterRun{0, 255, 0};
constexpr Rgb kUnreachable{255, 255, 0};
constexpr Rgb kFailed{255, 0, 0};

// Waits until the stored token differs from the given one; nothing when it never did. The
// trainer restores its session once its page and book have loaded.
std::optional<std::string> waitForTokenOtherThan(const std::string& token) {
  std::optional<std::string> renewed;
  pollUntil(kBusyMachine, [&] {
    if (auto stored = storedRefreshToken(); stored && *stored != token) renewed = stored;
    return renewed.has_value();
  });
  return renewed;
}

// The requests in the service's log, for a failure's message.
std::string requestsSeen(const TestAccountService& service) {
  std::string seen;
  for (const auto& line : lines(service.log())) seen += (seen.empty() ? "" : ", ") + line;
  return seen.empty() ? "nothing" : seen;
}

// Waits until the file holds the line at least n times; false when it never did.
bool waitForLines(const fs::path& file, const std::string& line, int n) {
  return pollUntil(kBusyMachine, [&] {
    const auto all = lines(file);
    return std::count(all.begin(), all.end(), line) >= n;
  });
}

class SecretsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    adoptOrphans();
    keyring_.emplace();
  }
  static void TearDownTestSuite() { keyring_.reset(); }

  void SetUp() override {
    home_ = fs::temp_directory_path() /
            ("vevuru-secrets-e2e-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(home_);
    fs::create_directories(home_);
    clearRefreshToken();
  }
  void TearDown() override {
    clearRefreshToken();
    std::error_code ignored;
    fs::remove_all(home_, ignored);
  }

  std::map<std::string, std::string> environment() const {
    return {{"HOME", home_.string()}, {"XDG_DATA_HOME", (home_ / "data").string()}};
  }

  // The colour the probe page ends with; then the window is closed.
  Rgb outcome(const Process& shell) {
    const auto window = screen_.waitForWindow(shell.pid);
    if (!window) return {};
    const Rgb seen = screen_.waitForPixel(*window, 5, 5, {kLaterRun, kUnreachable, kFailed});
    screen_.close(*window);
    return seen;
  }

  static inline std::optional<SessionKeyring> keyring_;
  fs::path home_;
  Desktop screen_;
};

TEST_F(SecretsTest, KeepsTheTokenInTheKeyringAcrossARestartAndRefusesMalformedCalls) {
  // The first run restarts the shell once its checks have passed (it stays open, red, if not).
  const Process first = start(kSecretsProbeShell, {}, environment());
  ASSERT_EQ(first.waitForExit(), 0) << "the first run saw a failure (its console says which)";
  EXPECT_EQ(storedRefreshToken(), "probe-token-2");

  const auto second = waitForOtherChild(first.pid, kSecretsProbeShell);
  ASSERT_TRUE(second) << "no new instance after the restart";
  EXPECT_EQ(outcome(*second), kLaterRun) << "the token did not survive the restart";
  EXPECT_EQ(second->waitForExit(), 0);
  EXPECT_EQ(storedRefreshToken(), "probe-token-3");
}

TEST_F(SecretsTest, WithoutASecretServiceEveryCallIsRefusedWithItsReason) {
  auto environment = this->environment();
  environment["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + (home_ / "no-bus-here").string();
  const Process shell = start(kSecretsProbeShell, {}, environment);
  EXPECT_EQ(outcome(shell), kUnreachable);
  EXPECT_EQ(shell.waitForExit(), 0);
  EXPECT_EQ(storedRefreshToken(), std::nullopt);
}

TEST_F(SecretsTest, TheTrainerRestoresTheStoredSessionAtEveryStart) {
  TestAccountService service(home_ / "service");
  const auto registered = service.post(
      "/auth/register",
      {{"email", "shell@vevuru.test"}, {"password", "a test password"}, {"displayName", "Shell"}});
  ASSERT_TRUE(registered) << "the account service did not answer";
  ASSERT_EQ(registered->status, 201);
  // A session signed in earlier: its refresh token is in the keyring, where the trainer keeps it.
  std::string token = nlohmann::json::parse(registered->body).at("refreshToken");
  GError* error = nullptr;
  secret_password_store_sync(sessionSchema(), SECRET_COLLECTION_DEFAULT, "test session",
                             token.c_str(), nullptr, &error, "key", "diduvirazir.refresh", nullptr);
  ASSERT_EQ(error, nullptr);

  // Each start restores the session: it spends the stored token, keeps its successor, and
  // signs in, loading the user and the favourites last.
  auto environment = this->environment();
  environment["VEVURU_E2E_ORIGIN"] = service.origin();
  for (int run = 1; run <= 2; ++run) {
    const Process shell = start(kTrainer, {}, environment);
    const auto renewed = waitForTokenOtherThan(token);
    ASSERT_TRUE(renewed) << "start " << run << " did not restore the session; the service saw "
                         << requestsSeen(service);
    token = *renewed;
    // The service's request log shows how far a restore got.
    EXPECT_TRUE(waitForLines(service.log(), "GET /favorite-variations 200", run))
        << "start " << run << " did not sign in; the service saw " << requestsSeen(service);
    EXPECT_EQ(storedRefreshToken(), token) << "start " << run << " lost the session it restored";
    const auto window = screen_.waitForWindow(shell.pid);
    ASSERT_TRUE(window);
    screen_.close(*window);
    EXPECT_EQ(shell.waitForExit(), 0);
  }

  // The token the trainer kept last is the session's current one.
  const auto refreshed = service.post("/auth/refresh", {{"refreshToken", token}});
  ASSERT_TRUE(refreshed);
  EXPECT_EQ(refreshed->status, 200);
  EXPECT_EQ(service.stop(), 0);
}

}  // namespace
}  // namespace vevuru::e2e::shell
