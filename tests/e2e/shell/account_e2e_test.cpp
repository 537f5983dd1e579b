// The trainer itself against our account service, under a real Secret Service: a user signs in
// through the page's account dialog (real pointer and key presses on the virtual screen), the
// trainer is closed and started again, and the header's account button shows the user.
// Runs inside its own D-Bus session (run-on-own-desktop) with gnome-keyring-daemon unlocked by a
// test password; the service listens on a free port, at which the retargeted trainer points.

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "test_account_service.hpp"

// The X headers last: their macros (None, Success, Status) clash with names in the ones above.
#include <X11/keysym.h>

#include "hands.hpp"
#include "session_keyring.hpp"
#include "shell_harness.hpp"

namespace vevuru::e2e::shell {
namespace {

namespace fs = std::filesystem;

// The trainer as built, pointed at the test's account service.
const fs::path kTrainer = VEVURU_RETARGETED_TRAINER;

constexpr const char* kEmail = "keeper@example.org";
constexpr const char* kPassword = "remember me 42";

// Where the header's account control sits: its right end, in the middle of the header's first row.
constexpr int kAccountButtonX = 1250;
constexpr int kHeaderRowY = 31;

class AccountShellTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    adoptOrphans();
    keyring_.emplace();
  }
  static void TearDownTestSuite() { keyring_.reset(); }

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

  Process startTrainer(const TestAccountService& service) const {
    return start(kTrainer, {},
                 {{"HOME", home_.string()},
                  {"XDG_DATA_HOME", (home_ / "data").string()},
                  {"VEVURU_E2E_ORIGIN", service.origin()}});
  }

  // The header's "Sign in" button once the page has painted and the book has loaded: a slate
  // button, lighter than the page's background and darker than the toolkit's grey before it.
  bool showsSignInButton(Window window) const {
    const auto slateButton = [](Rgb c) {
      const int sum = c.red + c.green + c.blue;
      return sum > 3 * 30 && sum < 3 * 120 && c.blue >= c.red;
    };
    return screen_.waitForPixelWhere(window, kAccountButtonX, kHeaderRowY, isPageBackground) &&
           screen_.waitForPixelWhere(window, kAccountButtonX, kHeaderRowY, slateButton,
                                     kBusyMachine);
  }

  // The signed-in menu: the emerald circle of the user's initial, somewhere in the header row.
  bool showsSignedInUser(Window window) const {
    return pollUntil(kBusyMachine, [&] {
      for (int x = 1100; x < 1270; x += 2) {
        const Rgb c = screen_.pixel(window, x, kHeaderRowY);
        if (c.green > 110 && c.green > c.red + 60 && c.green > c.blue + 20) return true;
      }
      return false;
    });
  }

  static inline std::optional<SessionKeyring> keyring_;
  fs::path home_;
  Desktop screen_;
};

TEST_F(AccountShellTest, ASignInThroughTheDialogOutlivesARestart) {
  TestAccountService service(home_ / "service");
  const auto registered = service.post(
      "/auth/register", {{"email", kEmail}, {"password", kPassword}, {"displayName", "Keeper"}});
  ASSERT_TRUE(registered) << "the account service did not answer";
  ASSERT_EQ(registered->status, 201);

  const Process first = startTrainer(service);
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

  ASSERT_TRUE(pollUntil(kBusyMachine, [] { return storedRefreshToken().has_value(); }))
      << "the sign-in left no refresh token in the Secret Service";
  const std::string signedInToken = *storedRefreshToken();
  EXPECT_TRUE(showsSignedInUser(*window));
  screen_.close(*window);
  EXPECT_EQ(first.waitForExit(), 0);

  const Process second = startTrainer(service);
  const auto again = screen_.waitForWindow(second.pid);
  ASSERT_TRUE(again);
  EXPECT_TRUE(showsSignedInUser(*again)) << "the restarted trainer did not show the user";
  // The restore renewed the session: the service rotated the refresh token.
  EXPECT_TRUE(pollUntil(kBusyMachine, [&] { return storedRefreshToken() != signedInToken; }));
  screen_.close(*again);
  EXPECT_EQ(second.waitForExit(), 0);
}

}  // namespace
}  // namespace vevuru::e2e::shell
