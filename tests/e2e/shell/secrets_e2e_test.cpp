// The shell's Secret Service command under a real Secret Service: this test runs inside its own
// D-Bus session (dbus-run-session), where it starts gnome-keyring-daemon unlocked with a test
// password. A probe page drives the command from inside the real shell and paints the window
// with the outcome; the test process reads the same keyring through libsecret.

#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "ShellHarness.hpp"

namespace vevuru::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path kSecretsProbeShell = VEVURU_SECRETS_PROBE_SHELL;

constexpr Rgb kLaterRun{0, 255, 0};
constexpr Rgb kUnreachable{255, 255, 0};
constexpr Rgb kFailed{255, 0, 0};

// Where other programs of this user find the trainer's refresh token: one item of this schema,
// told apart by its one attribute.
const SecretSchema* sessionSchema() {
  static const SecretSchema schema = [] {
    SecretSchema built{};
    built.name = "com.diduvirazir.app.Session";
    built.attributes[0] = {"key", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return built;
  }();
  return &schema;
}

std::optional<std::string> storedRefreshToken() {
  GError* error = nullptr;
  gchar* token = secret_password_lookup_sync(sessionSchema(), nullptr, &error, "key",
                                             "diduvirazir.refresh", nullptr);
  if (error != nullptr) {
    ADD_FAILURE() << "the keyring could not be read: " << error->message;
    g_error_free(error);
    return std::nullopt;
  }
  if (token == nullptr) return std::nullopt;
  std::string value(token);
  secret_password_free(token);
  return value;
}

void clearRefreshToken() {
  secret_password_clear_sync(sessionSchema(), nullptr, nullptr, "key", "diduvirazir.refresh",
                             nullptr);
}

// Starts the keyring of this D-Bus session, unlocked, and takes the variables it prints.
void startUnlockedKeyring(const fs::path& home) {
  fs::create_directories(home);
  const std::string command = "cd '" + home.string() + "' && HOME='" + home.string() +
                              "' XDG_DATA_HOME='" + home.string() +
                              "' sh -c \"printf %s test-keyring-password | "
                              "gnome-keyring-daemon --unlock --components=secrets\"";
  FILE* out = popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  char line[512];
  while (std::fgets(line, sizeof line, out) != nullptr) {
    std::string assignment(line);
    while (!assignment.empty() && assignment.back() == '\n') assignment.pop_back();
    const auto equals = assignment.find('=');
    if (equals != std::string::npos)
      setenv(assignment.substr(0, equals).c_str(), assignment.substr(equals + 1).c_str(), 1);
  }
  ASSERT_EQ(pclose(out), 0) << "gnome-keyring-daemon did not start";
}

class SecretsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    adoptOrphans();
    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr)
        << "run this test inside dbus-run-session";
    startUnlockedKeyring(fs::temp_directory_path() /
                         ("vevuru-keyring-" + std::to_string(getpid())));
  }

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

}  // namespace
}  // namespace vevuru::e2e
