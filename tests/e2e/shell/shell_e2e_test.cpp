// The real shell under a virtual X display: the product as built (with the page of dist/), and
// the same shell linked with the probe page, which checks from inside the web view what the
// shell promises a page and paints the window with the outcome.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <string>

#include "config/window_icon.hpp"
#include "hands.hpp"
#include "shell_harness.hpp"

namespace vevuru::e2e::shell {
namespace {

namespace fs = std::filesystem;

const fs::path kShell = VEVURU_SHELL;
const fs::path kProbeShell = VEVURU_PROBE_SHELL;
const fs::path kFailingContextShell = VEVURU_FAILING_CONTEXT_SHELL;
// The attack page's shell, retargeted: the page aims at the test's foreign server.
const fs::path kAttackShell = VEVURU_ATTACK_SHELL;
const fs::path kEmojiShell = VEVURU_EMOJI_SHELL;
constexpr std::string_view kIdentifier = "com.diduvirazir.app";

constexpr Rgb kProbeFirstRun{0, 0, 255};
constexpr Rgb kProbeLaterRun{0, 255, 0};
constexpr Rgb kProbeFailed{255, 0, 0};
constexpr Rgb kAttackAnswered{0, 255, 0};
constexpr Rgb kAttackSecondLoad{0, 255, 255};
constexpr Rgb kAttackLaterLoad{255, 255, 0};

constexpr bool near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
         std::abs(a.blue - b.blue) <= tolerance;
}

// The "Show Overlay" check box of a screenshot while it is unchecked: the one white square in the
// explorer's header, at the top of the window's right half, drawn once the book has loaded. Its
// middle.
std::optional<std::pair<int, int>> uncheckedBox(const std::vector<Rgb>& screen, int width) {
  constexpr Rgb kWhite{255, 255, 255};
  constexpr int kSide = 6;  // more than any stroke of the header's texts
  constexpr int kHeaderRows = 64;
  const int rows = std::min(kHeaderRows, static_cast<int>(screen.size()) / width);
  const auto white = [&](int left, int top) {
    for (int y = top; y < top + kSide; ++y) {
      for (int x = left; x < left + kSide; ++x) {
        if (screen[y * width + x] != kWhite) return false;
      }
    }
    return true;
  };
  for (int y = 0; y + kSide <= rows; ++y) {
    for (int x = width / 2; x + kSide <= width; ++x) {
      if (white(x, y)) return std::pair{x + kSide / 2, y + kSide / 2};
    }
  }
  return std::nullopt;
}

// A count badge of the book arrows as the window shows it, in window pixels: the rows of its ring
// above and below its inside where it is tallest, and the rows its digits' ink covers (none when
// inkTop > inkBottom).
struct CountBadge {
  int left = 0;
  int columns = 0;
  int top = 0;
  int bottom = 0;
  int inkTop = std::numeric_limits<int>::max();
  int inkBottom = std::numeric_limits<int>::min();

  double height() const { return bottom - top; }
  double centre() const { return (top + bottom) / 2.0; }
  double inkCentre() const { return (inkTop + inkBottom) / 2.0; }
};

// The badges of a screenshot, found by the colours the page draws them in: a ground of #0f172a
// inside a ring of the arrow's colour (#22c55e or #f97316), the count in #e2e8f0 on the ground,
// all at 95 % over the board. In each column, a pixel of the ground and the nearest ring pixels
// above and below it give a cut through a ring's inside; the cuts of neighbouring columns through
// one ring make a badge. Only badges seen whole are given: where one badge covers part of
// another, it leaves slivers of that one, lower than a whole badge.
std::vector<CountBadge> countBadges(const std::vector<Rgb>& screen, int width) {
  constexpr Rgb kGround{0x0f, 0x17, 0x2a};
  constexpr Rgb kDigits{0xe2, 0xe8, 0xf0};
  constexpr Rgb kRings[] = {{0x22, 0xc5, 0x5e}, {0xf9, 0x73, 0x16}};
  constexpr int kTallest = 120;  // far more than a badge on the window's board
  constexpr int kNarrowest = 5;  // fewer columns are a badge's edge or an arrow's
  const int height = static_cast<int>(screen.size()) / width;
  const auto at = [&](int x, int y) { return screen[y * width + x]; };
  const auto ring = [&](int x, int y) {
    for (int i = 0; i < 2; ++i) {
      if (near(at(x, y), kRings[i], 40)) return i;
    }
    return -1;
  };
  // Lighter than halfway from the ground to the digits' colour.
  const auto ink = [&](int x, int y) {
    const Rgb c = at(x, y);
    return 2 * (c.red + c.green + c.blue) >
           kGround.red + kGround.green + kGround.blue + kDigits.red + kDigits.green + kDigits.blue;
  };

  struct Cut {
    int x, top, bottom, colour;
  };
  std::vector<std::pair<Cut, CountBadge>> seen;  // each badge with its last cut
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      if (!near(at(x, y), kGround, 16)) continue;
      int top = y;
      while (top > 0 && y - top < kTallest && ring(x, top) < 0) --top;
      int bottom = y;
      while (bottom < height - 1 && bottom - y < kTallest && ring(x, bottom) < 0) ++bottom;
      y = bottom;
      const Cut cut{x, top, bottom, ring(x, top)};
      if (cut.colour < 0 || ring(x, bottom) != cut.colour) continue;
      // A ring's inside changes little from one column to the next.
      auto same = std::find_if(seen.begin(), seen.end(), [&](const auto& badge) {
        const Cut& last = badge.first;
        return last.x == x - 1 && last.colour == cut.colour && std::abs(last.top - top) <= 2 &&
               std::abs(last.bottom - bottom) <= 2;
      });
      if (same == seen.end()) same = seen.insert(seen.end(), {cut, CountBadge{.left = x}});
      same->first = cut;
      CountBadge& badge = same->second;
      ++badge.columns;
      if (bottom - top > badge.height()) {
        badge.top = top;
        badge.bottom = bottom;
      }
      for (int row = top + 1; row < bottom; ++row) {
        if (!ink(x, row)) continue;
        badge.inkTop = std::min(badge.inkTop, row);
        badge.inkBottom = std::max(badge.inkBottom, row);
      }
    }
  }
  double tallest = 0;
  for (const auto& [cut, badge] : seen) {
    if (badge.columns >= kNarrowest) tallest = std::max(tallest, badge.height());
  }
  std::vector<CountBadge> whole;
  for (const auto& [cut, badge] : seen) {
    if (badge.columns >= kNarrowest && badge.height() >= 0.9 * tallest) whole.push_back(badge);
  }
  return whole;
}

class ShellTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { adoptOrphans(); }

  void SetUp() override {
    home_ = fs::temp_directory_path() /
            ("vevuru-shell-e2e-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(home_);
    fs::create_directories(home_);
  }
  void TearDown() override {
    std::error_code ignored;  // a web view process of the last instance may still be ending
    fs::remove_all(home_, ignored);
  }

  // A data home whose parents do not exist yet: the shell has to create all of them.
  fs::path dataHome() const { return home_ / "not" / "yet" / "there"; }
  std::map<std::string, std::string> environment() const {
    return {{"HOME", home_.string()}, {"XDG_DATA_HOME", dataHome().string()}};
  }
  // The attack page's, with the foreign server it aims at.
  std::map<std::string, std::string> attackEnvironment(const CountingServer& foreign) const {
    auto attack = environment();
    attack["VEVURU_E2E_ORIGIN"] = foreign.origin();
    return attack;
  }

  fs::path home_;
  Desktop screen_;
};

TEST_F(ShellTest, OpensTheConfiguredWindowAndExitsWithZeroWhenItIsClosed) {
  const Process shell = start(kShell, {}, environment());
  const auto window = screen_.waitForWindow(shell.pid);
  ASSERT_TRUE(window) << "no window";

  EXPECT_EQ(screen_.title(*window), "Vevuru Chess");
  EXPECT_EQ(screen_.size(*window), std::pair(1280, 820));
  EXPECT_EQ(screen_.minimumSize(*window), std::pair(1100, 700));

  // The window icon is the 32 × 32 image of icons/icon.ico (ARGB, one pixel per value).
  const auto icon = screen_.icon(*window);
  const auto pixels = config::windowIconPixels();
  ASSERT_EQ(icon.size(), 2 + 32 * 32u);
  EXPECT_EQ(icon[0], 32u);
  EXPECT_EQ(icon[1], 32u);
  for (std::size_t i = 0; i < 32 * 32; ++i) {
    const unsigned long argb = (static_cast<unsigned long>(pixels[4 * i + 3]) << 24) |
                               (pixels[4 * i] << 16) | (pixels[4 * i + 1] << 8) | pixels[4 * i + 2];
    ASSERT_EQ(icon[2 + i], argb) << "pixel " << i;
  }

  EXPECT_TRUE(fs::is_directory(dataHome() / kIdentifier));

  // The page from dist/, served from the executable, paints its dark theme over the web view's
  // white (the probe test below shows in detail what a served page can do).
  EXPECT_TRUE(screen_.waitForPixelWhere(*window, 2, 2, isPageBackground))
      << "the page did not paint";

  screen_.close(*window);
  EXPECT_EQ(shell.waitForExit(), 0);
}

TEST_F(ShellTest, ServesThePageThatPassesItsChecksAndKeepsLocalStorageAcrossARestart) {
  const std::vector<std::string> arguments{"--probe", "two words", ""};
  const Process first = start(kProbeShell, arguments, environment());

  // The first run writes local storage and asks for a restart: it ends with 0 and a new
  // instance of the same executable runs with the same arguments.
  EXPECT_EQ(first.waitForExit(), 0);
  const auto second = waitForOtherChild(first.pid, kProbeShell);
  ASSERT_TRUE(second) << "no new instance after the restart";
  std::vector<std::string> expected{kProbeShell.string()};
  expected.insert(expected.end(), arguments.begin(), arguments.end());
  EXPECT_EQ(commandLine(second->pid), expected);

  const auto window = screen_.waitForWindow(second->pid);
  ASSERT_TRUE(window) << "the new instance shows no window";
  const Rgb seen = screen_.waitForPixel(*window, 5, 5, {kProbeLaterRun, kProbeFailed});
  EXPECT_EQ(seen, kProbeLaterRun) << "the probe page saw a failure (red) or did not run";

  screen_.close(*window);
  EXPECT_EQ(second->waitForExit(), 0);
}

// The page's emoji texts are drawn by a colour font in the real window: each keeps colours of
// its own where a missing-glyph box would be drawn in the text's red (see emoji-page/), as the
// code point beside them that no font has is.
TEST_F(ShellTest, DrawsThePagesEmojiWithAColourFont) {
  constexpr Rgb kReady{0, 255, 0};
  constexpr int kStrip = 40;
  constexpr int kCell = 200;
  const Process shell = start(kEmojiShell, {}, environment());
  const auto window = screen_.waitForWindow(shell.pid, kBusyMachine);
  ASSERT_TRUE(window) << "no window";
  ASSERT_EQ(screen_.waitForPixel(*window, 5, 5, {kReady}, kBusyMachine), kReady)
      << "the page did not draw";

  // How many pixels of a cell show a colour that is not a shade of the text's red, or that one.
  const auto count = [&](int cell, bool ownColours) {
    const auto all = screen_.pixels(*window, cell * kCell, kStrip, kCell, kCell);
    EXPECT_EQ(all.size(), std::size_t{kCell * kCell});
    return std::count_if(all.begin(), all.end(), [&](Rgb c) {
      return ownColours ? c.green + c.blue > 64 : c.red > 64 && c.green + c.blue <= 64;
    });
  };
  // An emoji drawn at 96 px covers thousands of pixels; a few hundred of its own colours
  // cannot come from anything but a colour font.
  constexpr long kDrawnInColour = 500;
  EXPECT_GT(count(0, true), kDrawnInColour) << "🎲 is not drawn by a colour font";
  EXPECT_GT(count(1, true), kDrawnInColour) << "🗑 is not drawn by a colour font";
  EXPECT_GT(count(2, false), 0) << "no missing-glyph box in the text's red";
  EXPECT_EQ(count(2, true), 0) << "a missing glyph shows colours of its own";

  screen_.close(*window);
  EXPECT_EQ(shell.waitForExit(), 0);
}

// The count badges of the book arrows, with "Show Overlay" switched on by a click at the start:
// the digits of each, two to four of them, stand in its middle (their ink's vertical centre within
// a tenth of the badge's height of its centre), not against the top of its ring.
TEST_F(ShellTest, CentresTheCountOnEveryBookArrowBadge) {
  // The start position's book moves with more than one line behind them.
  constexpr std::size_t kBadgesAtStart = 7;
  const Process shell = start(kShell, {}, environment());
  const auto window = screen_.waitForWindow(shell.pid, kBusyMachine);
  ASSERT_TRUE(window) << "no window";
  const auto [width, height] = screen_.size(*window);

  // The box is clicked once it shows unchecked, and again whenever it shows unchecked anew after
  // the window showed it otherwise: on a very busy machine the web view has been seen to load the
  // page a second time, without a click, soon after the first load had shown.
  Hands hands;
  bool clicked = false;  // the unchecked box on show has been clicked
  std::vector<CountBadge> badges;
  pollUntil(kBusyMachine, [&] {
    const auto shot = screen_.pixels(*window, 0, 0, width, height);
    badges = countBadges(shot, width);
    if (badges.size() >= kBadgesAtStart) return true;
    const auto box = uncheckedBox(shot, width);
    if (box && !clicked) hands.click(*window, box->first, box->second);
    clicked = box.has_value();
    return false;
  });
  EXPECT_EQ(badges.size(), kBadgesAtStart);
  for (const CountBadge& badge : badges) {
    SCOPED_TRACE("the badge at " + std::to_string(badge.left) + "," + std::to_string(badge.top));
    ASSERT_LE(badge.inkTop, badge.inkBottom) << "no digits";
    EXPECT_LE(std::abs(badge.inkCentre() - badge.centre()), badge.height() / 10)
        << "digits in rows " << badge.inkTop << " to " << badge.inkBottom << ", the ring in rows "
        << badge.top << " and " << badge.bottom;
  }

  screen_.close(*window);
  EXPECT_EQ(shell.waitForExit(), 0);
}

TEST_F(ShellTest, StartUpFailuresEndWithCode101AndNoWindow) {
  std::ofstream(home_ / "a-file") << "not a folder";
  const struct {
    const char* failure;
    fs::path shell;
    std::map<std::string, std::string> environment;
    std::vector<std::string> arguments;
  } cases[] = {
      {"the version does not parse", kFailingContextShell, environment(), {"version"}},
      {"a window pattern of the allowlist does not compile",
       kFailingContextShell,
       environment(),
       {"window-pattern"}},
      {"no display to open the window on", kShell, {{"DISPLAY", ""}, {"HOME", home_.string()}}, {}},
      {"the data folder cannot be created",
       kShell,
       {{"HOME", home_.string()}, {"XDG_DATA_HOME", (home_ / "a-file" / "data").string()}},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failure);
    screen_.watchMaps();
    const Process shell = start(c.shell, c.arguments, c.environment);
    EXPECT_EQ(shell.waitForExit(), 101);
    EXPECT_EQ(screen_.mapsSinceWatch(), 0);
  }
}

// The page cannot end the shell, set its window, or lead it to another origin; the foreign
// server on 127.0.0.1 that it tries to reach never sees a request.
TEST_F(ShellTest, RefusesWhatAHostilePageTries) {
  const CountingServer foreign;
  const Process shell = start(kAttackShell, {}, attackEnvironment(foreign));
  const auto window = screen_.waitForWindow(shell.pid, kBusyMachine);
  ASSERT_TRUE(window) << "no window";
  EXPECT_EQ(screen_.waitForPixel(*window, 5, 5, {kAttackAnswered, kProbeFailed}, kBusyMachine),
            kAttackAnswered)
      << "a probe got through (red) or the page did not run";
  EXPECT_EQ(foreign.connections(), 0);

  screen_.close(*window);  // still open after the page asked to exit
  EXPECT_EQ(shell.waitForExit(), 0);
  EXPECT_EQ(foreign.connections(), 0);
}

// After its web process is killed the page comes back and answers; a web process that keeps
// dying ends the shell with 101.
TEST_F(ShellTest, LoadsThePageAgainWhenItsWebProcessDies) {
  const CountingServer foreign;  // the page tries to reach it on every load
  const fs::path errors = home_ / "stderr.txt";
  const Process shell = start(kAttackShell, {}, attackEnvironment(foreign), errors);
  const auto window = screen_.waitForWindow(shell.pid, kBusyMachine);
  ASSERT_TRUE(window) << "no window";
  ASSERT_EQ(screen_.waitForPixel(*window, 5, 5, {kAttackAnswered, kProbeFailed}, kBusyMachine),
            kAttackAnswered);

  std::vector<pid_t> killed;
  const auto killWebProcesses = [&] {
    std::vector<pid_t> running;
    const bool started = pollUntil(kBusyMachine, [&] {
      running = childrenRunning(shell.pid, "WebKitWebProcess");
      return std::any_of(running.begin(), running.end(), [&](pid_t pid) {
        return std::find(killed.begin(), killed.end(), pid) == killed.end();
      });
    });
    for (const pid_t pid : running) {
      kill(pid, SIGKILL);
      killed.push_back(pid);
    }
    return started;
  };

  ASSERT_TRUE(killWebProcesses()) << "no web process";
  ASSERT_EQ(screen_.waitForPixel(*window, 5, 5, {kAttackSecondLoad, kProbeFailed}, kBusyMachine),
            kAttackSecondLoad)
      << "the page did not come back";
  const auto shellLines = [&] {
    const auto all = lines(errors);  // the toolkit may write lines of its own
    return std::count_if(all.begin(), all.end(),
                         [](const std::string& line) { return line.starts_with("vevuru: "); });
  };
  EXPECT_EQ(shellLines(), 1) << "one line for the end of the web process";

  ASSERT_TRUE(killWebProcesses()) << "no web process after the first reload";
  ASSERT_EQ(screen_.waitForPixel(*window, 5, 5, {kAttackLaterLoad, kProbeFailed}, kBusyMachine),
            kAttackLaterLoad)
      << "the page did not come back a second time";
  ASSERT_TRUE(killWebProcesses()) << "no web process after the second reload";
  EXPECT_EQ(shell.waitForExit(kBusyMachine), 101) << "the third end within a minute";
  EXPECT_EQ(foreign.connections(), 0);
}

}  // namespace
}  // namespace vevuru::e2e::shell
