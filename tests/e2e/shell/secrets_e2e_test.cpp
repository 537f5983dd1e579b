// The shell's Secret Service command under a real Secret Service: this test runs inside its own
// D-Bus session (dbus-run-session), where it starts gnome-keyring-daemon unlocked with a test
// password. A probe page drives the command from inside the real shell and paints the window
// with the outcome; the test process reads the same keyring through libsecret.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "SessionKeyring.hpp"
#include "ShellHarness.hpp"

namespace vevuru::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path kSecretsProbeShell = VEVURU_SECRETS_PROBE_SHELL;
const fs::path kShell = VEVURU_SHELL;
const fs::path kAccountService = VEVURU_ACCOUNT_SERVICE;
// The development service's address, which the product's development build is pointed at.
constexpr int kAccountServicePort = VEVURU_ACCOUNT_SERVICE_PORT;

constexpr Rgb kLaterRun{0, 255, 0};
constexpr Rgb kUnreachable{255, 255, 0};
constexpr Rgb kFailed{255, 0, 0};

struct HttpReply {
  int status = 0;
  std::string body;
};

// One request to the account service on 127.0.0.1 (HTTP/1.1, one connection per request).
std::optional<HttpReply> postJson(const std::string& path, const nlohmann::json& body) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(kAccountServicePort);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return std::nullopt;
  }
  const std::string text = body.dump();
  const std::string request = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                              "Content-Type: application/json\r\nConnection: close\r\n" +
                              "Content-Length: " + std::to_string(text.size()) + "\r\n\r\n" + text;
  if (write(fd, request.data(), request.size()) != static_cast<ssize_t>(request.size())) {
    close(fd);
    return std::nullopt;
  }
  std::string reply;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) reply.append(buffer, n);
  close(fd);
  const auto headersEnd = reply.find("\r\n\r\n");
  if (reply.size() < 12 || headersEnd == std::string::npos) return std::nullopt;
  return HttpReply{std::stoi(reply.substr(9, 3)), reply.substr(headersEnd + 4)};
}

// Waits until the stored token differs from the given one; nothing when it never did.
std::optional<std::string> waitForTokenOtherThan(const std::string& token) {
  for (int attempt = 0; attempt < 1200; ++attempt) {
    if (auto stored = storedRefreshToken(); stored && *stored != token) return stored;
    std::this_thread::sleep_for(50ms);
  }
  return std::nullopt;
}

// Waits until the file holds the line at least n times; false when it never did.
bool waitForLines(const fs::path& file, const std::string& line, int n) {
  for (int attempt = 0; attempt < 1200; ++attempt) {
    std::ifstream in(file);
    int seen = 0;
    for (std::string read; std::getline(in, read);) seen += read == line;
    if (seen >= n) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

class SecretsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    adoptOrphans();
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

TEST_F(SecretsTest, TheTrainerRestoresTheStoredSessionAtEveryStart) {
  if (kAccountServicePort == 0)
    GTEST_SKIP() << "this build's page is not pointed at a local service";
  // The service's request log (method, path, status; never a token) shows how far a restore got.
  const fs::path serviceLog = home_ / "service.log";
  const Process service =
      start("/bin/sh",
            {"-c", "exec \"$0\" \"$@\" 2>\"" + serviceLog.string() + "\"", kAccountService.string(),
             "--listen", "127.0.0.1:" + std::to_string(kAccountServicePort), "--data",
             (home_ / "service").string(), "--origin", "vevuru://localhost"},
            {});
  std::optional<HttpReply> registered;
  for (int attempt = 0; attempt < 200 && !registered; ++attempt) {
    std::this_thread::sleep_for(50ms);
    registered = postJson("/auth/register", {{"email", "shell@vevuru.test"},
                                             {"password", "a test password"},
                                             {"displayName", "Shell"}});
  }
  ASSERT_TRUE(registered) << "no account service on port " << kAccountServicePort
                          << " (is `make run` holding it?)";
  ASSERT_EQ(registered->status, 201);
  // A session signed in earlier: its refresh token is in the keyring, where the trainer keeps it.
  std::string token = nlohmann::json::parse(registered->body).at("refreshToken");
  GError* error = nullptr;
  secret_password_store_sync(sessionSchema(), SECRET_COLLECTION_DEFAULT, "test session",
                             token.c_str(), nullptr, &error, "key", "diduvirazir.refresh", nullptr);
  ASSERT_EQ(error, nullptr);

  // Each start restores the session: it spends the stored token, keeps its successor, and
  // signs in, loading the user and the favourites last.
  for (int run = 1; run <= 2; ++run) {
    const Process shell = start(kShell, {}, environment());
    const auto renewed = waitForTokenOtherThan(token);
    ASSERT_TRUE(renewed) << "start " << run << " did not restore the session";
    token = *renewed;
    EXPECT_TRUE(waitForLines(serviceLog, "GET /favorite-variations 200", run))
        << "start " << run << " did not sign in";
    EXPECT_EQ(storedRefreshToken(), token) << "start " << run << " lost the session it restored";
    const auto window = screen_.waitForWindow(shell.pid);
    ASSERT_TRUE(window);
    screen_.close(*window);
    EXPECT_EQ(shell.waitForExit(), 0);
  }

  // The token the trainer kept last is the session's current one.
  const auto refreshed = postJson("/auth/refresh", {{"refreshToken", token}});
  ASSERT_TRUE(refreshed);
  EXPECT_EQ(refreshed->status, 200);
  kill(service.pid, SIGTERM);
  EXPECT_EQ(service.waitForExit(), 0);
}

}  // namespace
}  // namespace vevuru::e2e
