// The trainer itself against our account service, under a real Secret Service: a user signs in
// through the page's account dialog (real pointer and key presses on the virtual screen), the
// trainer is closed and started again, and the header's account button shows the user.
// Runs inside its own D-Bus session (dbus-run-session) with gnome-keyring-daemon unlocked by a
// test password; the service listens where the trainer's build points it.

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <thread>

// The X headers last: their macros (None, Success, Status) clash with names in the ones above.
#include <X11/keysym.h>

#include "hands.hpp"
#include "session_keyring.hpp"
#include "shell_harness.hpp"

namespace vevuru::e2e::shell {
namespace {

namespace fs = std::filesystem;

const fs::path kShell = VEVURU_SHELL;
const fs::path kAccountService = VEVURU_ACCOUNT_SERVICE;
// The account service's address that the trainer's page and policy were built with.
const std::string kApiBaseUrl = VEVURU_ACCOUNT_API_BASE_URL;
// The origin of the trainer's page, which the service must admit.
constexpr const char* kPageOrigin = "vevuru://localhost";

constexpr const char* kEmail = "keeper@example.org";
constexpr const char* kPassword = "remember me 42";

// Where the header's account control sits: its right end, in the middle of the header's first row.
constexpr int kAccountButtonX = 1250;
constexpr int kHeaderRowY = 31;
// How long the web view may take to load the book on a busy virtual screen.
constexpr auto kBookLoad = std::chrono::milliseconds(120s);

// The account service, started on the address the trainer was built for, with its data in a
// folder of its own; stopped at the end of the test.
class AccountService {
 public:
  explicit AccountService(const fs::path& data) {
    static const std::regex kOrigin(R"(^http://([0-9.]+):([0-9]+)$)");
    std::smatch parts;
    if (!std::regex_match(kApiBaseUrl, parts, kOrigin)) {
      throw std::runtime_error("the trainer was not built against a local account service: " +
                               kApiBaseUrl);
    }
    host_ = parts[1];
    port_ = std::stoi(parts[2]);
    process_ = start(kAccountService,
                     {"--listen", host_ + ":" + std::to_string(port_), "--data", data.string(),
                      "--origin", kPageOrigin},
                     {});
  }
  ~AccountService() {
    kill(process_.pid, SIGTERM);
    process_.waitForExit();
  }

  // Whether the service answered a new account with its session.
  bool registerUser(const std::string& body) {
    httplib::Client client(host_, port_);
    int status = 0;
    // The service may still be starting: a refused connection is tried again.
    pollUntil(10s, [&] {
      const auto reply = client.Post("/auth/register", body, "application/json");
      if (reply) status = reply->status;
      return static_cast<bool>(reply);
    });
    return status == 201;
  }

 private:
  std::string host_;
  int port_ = 0;
  Process process_;
};

class AccountShellTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    adoptOrphans();
    startUnlockedKeyring(fs::temp_directory_path() /
                         ("vevuru-account-keyring-" + std::to_string(getpid())));
  }

  void SetUp() override {
    home_ = fs::temp_directory_path() / ("vevuru-account-e2e-" + std::to_string(getpid()));
    fs::remove_all(home_);
    fs::create_directories(home_);
  }
  void TearDown() override {
    clearRefreshToken();
    std::error_code ignored;
    fs::remove_all(home_, ignored);
  }

  Process startTrainer() const {
    return start(kShell, {},
                 {{"HOME", home_.string()}, {"XDG_DATA_HOME", (home_ / "data").string()}});
  }

  // The header's "Sign in" button once the page has painted and the book has loaded: a slate
  // button, lighter than the page's background and darker than the toolkit's grey before it.
  bool showsSignInButton(Window window) const {
    const auto slateButton = [](Rgb c) {
      const int sum = c.red + c.green + c.blue;
      return sum > 3 * 30 && sum < 3 * 120 && c.blue >= c.red;
    };
    return screen_.waitForPixelWhere(window, kAccountButtonX, kHeaderRowY, isPageBackground) &&
           screen_.waitForPixelWhere(window, kAccountButtonX, kHeaderRowY, slateButton, kBookLoad);
  }

  // The signed-in menu: the emerald circle of the user's initial, somewhere in the header row.
  bool showsSignedInUser(Window window) const {
    return pollUntil(kBookLoad, [&] {
      for (int x = 1100; x < 1270; x += 2) {
        const Rgb c = screen_.pixel(window, x, kHeaderRowY);
        if (c.green > 110 && c.green > c.red + 60 && c.green > c.blue + 20) return true;
      }
      return false;
    });
  }

  fs::path home_;
  Desktop screen_;
};

TEST_F(AccountShellTest, ASignInThroughTheDialogOutlivesARestart) {
  AccountService service(home_ / "service");
  ASSERT_TRUE(service.registerUser(std::string(R"({"email":")") + kEmail + R"(","password":")" +
                                   kPassword + R"(","displayName":"Keeper"})"));

  const Process first = startTrainer();
  const auto window = screen_.waitForWindow(first.pid);
  ASSERT_TRUE(window);
  ASSERT_TRUE(showsSignInButton(*window)) << "the header never showed its account button";
  EXPECT_FALSE(storedRefreshToken());

  Hands hands;
  hands.click(*window, kAccountButtonX, kHeaderRowY);
  // The dialog dims the header; its e-mail field has the keyboard focus.
  ASSERT_TRUE(screen_.waitForPixelWhere(*window, kAccountButtonX, kHeaderRowY, [](Rgb c) {
    return c.red + c.green + c.blue <= 3 * 30;
  })) << "the account dialog did not open";
  hands.type(kEmail);
  hands.press(XK_Tab);
  hands.type(kPassword);
  hands.press(XK_Return);

  ASSERT_TRUE(pollUntil(30s, [] { return storedRefreshToken().has_value(); }))
      << "the sign-in left no refresh token in the Secret Service";
  const std::string signedInToken = *storedRefreshToken();
  EXPECT_TRUE(showsSignedInUser(*window));
  screen_.close(*window);
  EXPECT_EQ(first.waitForExit(), 0);

  const Process second = startTrainer();
  const auto again = screen_.waitForWindow(second.pid);
  ASSERT_TRUE(again);
  EXPECT_TRUE(showsSignedInUser(*again)) << "the restarted trainer did not show the user";
  // The restore renewed the session: the service rotated the refresh token.
  EXPECT_TRUE(pollUntil(30s, [&] { return storedRefreshToken() != signedInToken; }));
  screen_.close(*again);
  EXPECT_EQ(second.waitForExit(), 0);
}

}  // namespace
}  // namespace vevuru::e2e::shell
