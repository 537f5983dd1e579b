// The real shell with the real update component under a virtual X display, against an HTTPS
// feed and download server on 127.0.0.1 whose certificate comes from a test CA, with installers
// signed by Debian's minisign tool using a key made for this run. The probe page sends the
// commands that the page's updates button sends and notes every download event it receives on
// the shell's standard error, where the test's installer writes too. The trainer's own page is
// driven as a user would, and its update dialog read from the window's pixels.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

#include "hands.hpp"
#include "platform/updater_testing/test_certificates.hpp"
#include "platform/updater_testing/test_https_server.hpp"
#include "platform/updater_testing/test_signer.hpp"
#include "shell_harness.hpp"

namespace vevuru::e2e::shell {
namespace {

namespace fs = std::filesystem;
using platform::updater_testing::Answer;

const fs::path kUpdaterShell = VEVURU_UPDATER_SHELL;
const fs::path kUpdaterTrainer = VEVURU_UPDATER_TRAINER;
// How long the trainer may take to load the book on a busy virtual screen (a limit, not a
// measurement: the tests go on as soon as the page is there).
constexpr auto kBookLoad = 120s;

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

// What the shell's standard error shows: what the probe page noted before the installer's line
// (the channel messages it had, and its refusal's text), and the arguments on that line.
struct ShellLog {
  std::vector<nlohmann::json> pageHadBeforeInstaller;
  std::optional<std::string> refusal;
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
      auto note = nlohmann::json::parse(line.substr(kPage.size()));
      if (note.contains("refusal"))
        log.refusal = note["refusal"];
      else
        log.pageHadBeforeInstaller.push_back(std::move(note));
    }
  }
  return log;
}

// The colours of the trainer's dark theme that its update flow shows: the header button's
// border once it offers an update, also the bar's fill; the primary button; the bar's track;
// the failure's text.
constexpr Rgb kEmerald500{0, 188, 125};
constexpr Rgb kEmerald600{0, 153, 102};
constexpr Rgb kSlate700{49, 65, 88};
constexpr Rgb kRose300{255, 161, 173};

// Within the rounding of the colour conversions; a glyph's edge blends further off.
bool near(Rgb a, Rgb b) {
  return std::abs(a.red - b.red) <= 6 && std::abs(a.green - b.green) <= 6 &&
         std::abs(a.blue - b.blue) <= 6;
}

struct Box {
  int left, top, width, height;
  int centreX() const { return left + width / 2; }
  int centreY() const { return top + height / 2; }
};

// The window's header, where the updates button is, and the band the update dialog is centred
// in (its largest width and the window's height).
constexpr Box kHeader{880, 10, 400, 40};
constexpr Box kDialogBand{416, 0, 448, 820};

// The trainer's updates button and dialog as the window shows them and a hand clicks them.
class TrainerUpdates {
 public:
  TrainerUpdates(const Desktop& screen, Window window) : screen_(screen), window_(window) {}

  // Clicks the header's button once the silent check at start has it offer the update, then
  // "Download & Install" in its dialog; false when either never showed.
  bool startInstall(Hands& hands) const {
    const auto button = waitFor(kHeader, kEmerald500, kBookLoad);
    if (!button) return false;
    hands.click(window_, button->centreX(), button->centreY());
    // The dialog's backdrop dims the header; the dialog's primary button is then the only thing
    // of its colour in the band.
    if (!pollUntil(30s, [&] { return !find(kHeader, kEmerald500); })) return false;
    const auto install = waitFor(kDialogBand, kEmerald600, 30s);
    if (!install) return false;
    hands.click(window_, install->centreX(), install->centreY());
    return true;
  }

  // What the dialog shows of the download's bar now.
  enum class Bar { NoWindow, Missing, Short, Full };
  friend void PrintTo(Bar bar, std::ostream* out) {
    constexpr const char* kNames[] = {"no window", "no bar", "the bar short of 100 %",
                                      "the full bar"};
    *out << kNames[static_cast<int>(bar)];
  }
  // Read from one picture of the band: the bar's middle row is three rows below the first row
  // with a long stretch of track and fill that goes on there (the notes box above has a border of
  // the track's colour, one row high); the bar is full when that row shows no track.
  Bar bar() const {
    const auto band = screen_.pixels(window_, kDialogBand.left, kDialogBand.top, kDialogBand.width,
                                     kDialogBand.height);
    if (band.empty()) return Bar::NoWindow;
    for (int row = 0; row + 3 < kDialogBand.height; ++row) {
      const auto middle = barRun(band, row + 3);
      if (!barRun(band, row) || !middle) continue;
      const auto first = band.begin() + (row + 3) * kDialogBand.width;
      const bool track = std::any_of(first + middle->first, first + middle->second,
                                     [](Rgb c) { return near(c, kSlate700); });
      return track ? Bar::Short : Bar::Full;
    }
    return Bar::Missing;
  }

  // Whether the dialog shows a failure: its text and the "Retry" button.
  bool waitForFailure() const {
    return waitFor(kDialogBand, kRose300, 30s) && waitFor(kDialogBand, kEmerald600, 30s);
  }

 private:
  // The first column of the row's longest stretch in the bar's colours and the column after it,
  // if it is long. A few pixels of neither colour may lie within it: where the fill's round end
  // meets the track, the two blend.
  static std::optional<std::pair<int, int>> barRun(const std::vector<Rgb>& band, int row) {
    constexpr int kBlend = 4;
    int best = 0, bestStart = 0, start = 0, last = -kBlend - 2;
    for (int column = 0; column < kDialogBand.width; ++column) {
      const Rgb c = band[static_cast<std::size_t>(row * kDialogBand.width + column)];
      if (!near(c, kSlate700) && !near(c, kEmerald500)) continue;
      if (column - last > kBlend + 1) start = column;
      last = column;
      if (last - start + 1 > best) best = last - start + 1, bestStart = start;
    }
    if (best < kDialogBand.width * 3 / 4) return std::nullopt;
    return std::pair{bestStart, bestStart + best};
  }

  // The box around the pixels of a colour within an area of the window, if it shows some.
  std::optional<Box> find(const Box& area, Rgb colour) const {
    const auto pixels = screen_.pixels(window_, area.left, area.top, area.width, area.height);
    int left = area.width, top = area.height, right = -1, bottom = -1;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      if (!near(pixels[i], colour)) continue;
      const int x = static_cast<int>(i) % area.width;
      const int y = static_cast<int>(i) / area.width;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
    if (right < 0) return std::nullopt;
    return Box{area.left + left, area.top + top, right - left + 1, bottom - top + 1};
  }

  std::optional<Box> waitFor(const Box& area, Rgb colour, std::chrono::milliseconds limit) const {
    std::optional<Box> found;
    pollUntil(limit, [&] { return (found = find(area, colour)).has_value(); });
    return found;
  }

  const Desktop& screen_;
  Window window_;
};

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

  // The feed offers 0.3.0 for this platform, signed over `signedBytes` (by the key the shell
  // trusts, unless another is given), served as `download`.
  void offer(const std::string& signedBytes, Answer download,
             const platform::updater_testing::TestSigner& signer = signer_) {
    const nlohmann::json feed = {
        {"version", "0.3.0"},
        {"notes", "Faster search"},
        {"pub_date", "2026-12-16T10:00:00Z"},
        {"platforms",
         {{"linux-x86_64",
           {{"url", server_->url("/download/installer")},
            {"signature", signer.sign(bytesOf(signedBytes))}}}}},
    };
    server_->answer("/updates/latest.json",
                    {.body = feed.dump(), .contentType = "application/json"});
    server_->answer("/download/installer", std::move(download));
  }

  // How the shell ends: gone at once; stopped where it would end until resumed; or so stopped
  // after ending in place of letting its page hear how the download went.
  enum class End { Exit, Stop, StopAtDownloadAnswer };

  // The shell with the probe page, or with the trainer's page; its session bus is one that is
  // not there, so that the trainer's session restore finds no stored session.
  Process startShell(const nlohmann::json& settings, const fs::path& shell = kUpdaterShell,
                     End end = End::Exit) const {
    const auto file = home_ / "updater.json";
    std::ofstream(file) << settings.dump();
    return start(
        shell, {},
        {{"HOME", home_.string()},
         {"XDG_DATA_HOME", (home_ / "data").string()},
         {"TMPDIR", home_.string()},
         {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (home_ / "no-bus").string()},
         {"VEVURU_E2E_UPDATER_SETTINGS", file.string()},
         {"VEVURU_E2E_STOP_AT_END", end != End::Exit ? "1" : ""},
         {"VEVURU_E2E_END_AT_DOWNLOAD_ANSWER", end == End::StopAtDownloadAnswer ? "1" : ""}},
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

  // The trainer with its update dialog downloading the offered update, as a user started it.
  struct TrainerDownload {
    Process shell;
    Window window;
  };
  std::optional<TrainerDownload> downloadInTrainer(End end = End::Exit) const {
    const Process shell = startShell(settings(), kUpdaterTrainer, end);
    const auto failed = [&](const char* what) {
      ADD_FAILURE() << what;
      shell.waitForExit(0ms);  // ends it
      return std::nullopt;
    };
    const auto window = screen_.waitForWindow(shell.pid);
    if (!window) return failed("no window");
    Hands hands;
    if (!TrainerUpdates(screen_, *window).startInstall(hands))
      return failed("the trainer offered no update to install");
    return TrainerDownload{shell, *window};
  }

  // What the bar shows in the last frame of a trainer that stops where it ends, read while it
  // stands still; nothing when it did not stop. The trainer goes on afterwards.
  std::optional<TrainerUpdates::Bar> barInLastFrame(const TrainerDownload& download) const {
    if (!download.shell.waitForStop()) return std::nullopt;
    const auto bar = TrainerUpdates(screen_, download.window).bar();
    download.shell.resume();
    return bar;
  }

  static inline platform::updater_testing::TestCertificates certificates_;
  static inline platform::updater_testing::TestSigner signer_;
  static inline platform::updater_testing::TestSigner otherSigner_;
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

// The download comes in many pieces, so that the refusal could overtake its last events.
TEST_F(ShellUpdaterTest, RefusesABadSignatureOnlyAfterThePageHasEveryEventAndRunsOn) {
  const std::string script = installer(2'000'000);
  std::string tampered = script;
  tampered.back() = ' ';
  const struct {
    const char* name;
    const std::string& served;
    const platform::updater_testing::TestSigner& signer;
    const char* refusal;
  } cases[] = {
      {"a tampered download", tampered, signer_, "The signature verification failed"},
      {"signed with another key", script, otherSigner_,
       "The signature was created with a different key than the one provided"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    offer(script, {.body = c.served}, c.signer);
    const Process shell = startShell(settings());
    const auto window = screen_.waitForWindow(shell.pid);
    ASSERT_TRUE(window) << "no window";
    EXPECT_EQ(screen_.waitForPixel(*window, 5, 5, {kRefused, kFailed}), kRefused)
        << "the page did not see the refusal after the download's events (red: see its console)";
    EXPECT_EQ(readLog(log()).refusal, c.refusal);

    EXPECT_TRUE(screen_.showsWindow(shell.pid, 1s)) << "the shell did not run on";
    screen_.close(*window);
    EXPECT_EQ(shell.waitForExit(), 0);
    EXPECT_FALSE(readLog(log()).installerArguments) << "the installer ran";
  }
}

// The trainer's dialog in the real window: the last frame before an install ends the trainer
// shows the full bar. The trainer stops where it would end, its window showing that frame.
TEST_F(ShellUpdaterTest, TheTrainersLastFrameBeforeTheInstallEndsItShowsTheFullBar) {
  const std::string script = installer(2'000'000);
  const struct {
    const char* name;
    Answer::Send send;
  } cases[] = {
      {"the size stated", Answer::Send::Stated},
      {"no size stated", Answer::Send::NoLength},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    offer(script, {.body = script, .send = c.send});
    const auto download = downloadInTrainer(End::Stop);
    ASSERT_TRUE(download);
    const auto last = barInLastFrame(*download);
    EXPECT_TRUE(last) << "the trainer did not end";
    EXPECT_EQ(last, TrainerUpdates::Bar::Full) << "the last frame";
    EXPECT_EQ(download->shell.waitForExit(), 0);
    EXPECT_TRUE(pollUntil(30s, [&] { return readLog(log()).installerArguments.has_value(); }))
        << "the installer did not run";
  }
}

// The trainer's dialog in the real window: a refused download's bar is at 100 % when the page
// hears of the refusal, and the dialog then shows the failure in its place. The first trainer
// ends where its page would hear of it, its window showing the page as it was then.
TEST_F(ShellUpdaterTest, TheTrainersDialogShowsTheFullBarBeforeARefusal) {
  const std::string script = installer(2'000'000);
  std::string tampered = script;
  tampered.back() = ' ';
  offer(script, {.body = tampered});
  using Bar = TrainerUpdates::Bar;
  {
    SCOPED_TRACE("ended where the page would hear of the refusal");
    const auto download = downloadInTrainer(End::StopAtDownloadAnswer);
    ASSERT_TRUE(download);
    const auto last = barInLastFrame(*download);
    EXPECT_TRUE(last) << "the trainer did not end";
    EXPECT_EQ(last, Bar::Full) << "the page before it heard of the refusal";
    EXPECT_TRUE(download->shell.waitForExit()) << "the trainer did not go on to its end";
  }
  {
    SCOPED_TRACE("running on");
    const auto download = downloadInTrainer();
    ASSERT_TRUE(download);
    const TrainerUpdates updates(screen_, download->window);
    EXPECT_TRUE(updates.waitForFailure()) << "the dialog did not show the failure";
    EXPECT_EQ(updates.bar(), Bar::Missing) << "with the failure";

    screen_.close(download->window);
    EXPECT_EQ(download->shell.waitForExit(), 0);
    EXPECT_FALSE(readLog(log()).installerArguments) << "the installer ran";
  }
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
