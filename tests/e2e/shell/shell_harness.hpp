#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vevuru::e2e::shell {

using namespace std::chrono_literals;

// How long what a test waits for (a window, a page with the book, a colour, an exit) may take at
// most on a machine that builds and tests other things at the same time: a limit, not a
// measurement, since the test goes on as soon as it is there.
inline constexpr std::chrono::milliseconds kBusyMachine = 120s;

// A started shell process; the test process is its subreaper, so a relaunched instance (whose
// parent ends) becomes our child too and its exit code can be read.
struct Process {
  pid_t pid = -1;

  // The exit code, or nothing when the process did not end within the time given.
  std::optional<int> waitForExit(std::chrono::milliseconds limit = kBusyMachine) const;
  // Whether the process stopped itself (SIGSTOP) within the time given; it stands still, its
  // windows on screen as they were, until resumed.
  bool waitForStop(std::chrono::milliseconds limit = kBusyMachine) const;
  // Lets a stopped process go on.
  void resume() const;
};

// Starts an executable with arguments and extra environment variables (an empty value removes
// the variable); its standard error, and its standard output, go to the files when given.
Process start(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
              const std::map<std::string, std::string>& environment,
              const std::optional<std::filesystem::path>& errorLog = std::nullopt,
              const std::optional<std::filesystem::path>& outputLog = std::nullopt);

// The running children of a process whose program file has the given name.
std::vector<pid_t> childrenRunning(pid_t parent, std::string_view program);

// Waits until the check holds; false when it did not within the time given.
bool pollUntil(std::chrono::milliseconds limit, const std::function<bool()>& check);

// The lines of a text file.
std::vector<std::string> lines(const std::filesystem::path& file);

// A plain HTTP server on a free port of 127.0.0.1 that answers every request with an empty page
// and counts the connections made to it.
class CountingServer {
 public:
  CountingServer();  // throws when no port can be bound
  ~CountingServer();
  CountingServer(const CountingServer&) = delete;
  CountingServer& operator=(const CountingServer&) = delete;

  int connections() const { return connections_; }
  // Where it listens, http://127.0.0.1:PORT.
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  int socket_;
  int port_ = 0;
  std::atomic<int> connections_ = 0;
  std::thread acceptor_;
};

// Becomes the subreaper of every process started from here on (call once per test process).
void adoptOrphans();

// For a benchmark started without a display: runs the program again, with its arguments, on a
// desktop of its own (run-on-own-desktop: a virtual display, a D-Bus session and a home). Returns
// only when a display is set.
void ensureDisplay(int argc, char** argv);

// A child of ours other than the given one whose executable is the given file; waits for it.
std::optional<Process> waitForOtherChild(pid_t known, const std::filesystem::path& executable,
                                         std::chrono::milliseconds limit = kBusyMachine);

// The command line of a running process, its program name first.
std::vector<std::string> commandLine(pid_t pid);

struct Rgb {
  int red, green, blue;
  bool operator==(const Rgb&) const = default;
};

// The page's dark slate background: dark, but not the black of a window that nothing has drawn
// into yet, nor the light grey of the toolkit before the web view paints.
constexpr bool isPageBackground(Rgb c) {
  return c != Rgb{0, 0, 0} && c.red + c.green + c.blue < 3 * 64;
}

// The X display of the virtual screen the tests run on.
class Desktop {
 public:
  Desktop();
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  // The mapped top-level window of a process, once it has one.
  std::optional<Window> waitForWindow(pid_t pid,
                                      std::chrono::milliseconds limit = kBusyMachine) const;
  // Whether the process maps a window within the time given.
  bool showsWindow(pid_t pid, std::chrono::milliseconds limit) const;

  std::string title(Window window) const;
  std::pair<int, int> size(Window window) const;
  std::optional<std::pair<int, int>> minimumSize(Window window) const;
  // The window icon as _NET_WM_ICON carries it: width, height and ARGB pixels.
  std::vector<unsigned long> icon(Window window) const;
  Rgb pixel(Window window, int x, int y) const;
  // The pixels of a rectangle, row by row; empty when it cannot be read.
  std::vector<Rgb> pixels(Window window, int x, int y, int width, int height) const;
  // Waits until the pixel shows one of the colours; returns the last colour seen.
  Rgb waitForPixel(Window window, int x, int y, const std::vector<Rgb>& wanted,
                   std::chrono::milliseconds limit = kBusyMachine) const;
  // Waits until the pixel's colour satisfies the check; false when it never did.
  bool waitForPixelWhere(Window window, int x, int y, const std::function<bool(Rgb)>& check,
                         std::chrono::milliseconds limit = kBusyMachine) const;
  // Starts counting the top-level windows that get mapped; mapsSinceWatch() reads the count.
  void watchMaps();
  int mapsSinceWatch() const;

  // Asks the window to close, as a window manager's close button does.
  void close(Window window) const;

 private:
  std::vector<Window> topLevels() const;
  std::optional<unsigned long> cardinal(Window window, const char* property) const;

  Display* display_;
  mutable int maps_ = 0;
};

}  // namespace vevuru::e2e::shell
