/*
 * Runs and watches the shell under test: it starts processes with an adjusted environment and
 * optional log files, reaps them, finds their children through /proc, keeps a loopback socket that
 * only counts connections, and reads windows, properties and pixels from the X display. Nearly
 * every wait goes through pollUntil, which retries a check every 50 ms until a deadline. The tests
 * call adoptOrphans first, so an instance started by a process that then ends becomes a child of
 * the test, where waitForOtherChild and childrenRunning look for it by parent id. Desktop keeps
 * one display connection and installs an error handler so a window that vanishes mid-read gives an
 * empty result instead of ending the process.
 */
#include "shell_harness.hpp"

#include <X11/Xatom.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace vevuru::e2e::shell {

namespace {

// An empty part is kept between two NULs but a trailing NUL adds none: "a\0\0b\0" gives {"a", "",
// "b"}.
std::vector<std::string> splitNul(const std::string& all) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < all.size()) {
    const std::size_t end = all.find('\0', start);
    parts.push_back(all.substr(start, end - start));
    start = end == std::string::npos ? all.size() : end + 1;
  }
  return parts;
}

// A missing or unreadable file gives an empty string.
std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The parent's id from /proc/<pid>/stat: after ") " come the state and the parent's id.
std::string parentOf(const std::filesystem::path& process) {
  // The last ')' is used because the command name inside the parentheses may itself hold ')' or
  // spaces: "12 (a) b) S 45 ..." leaves "S 45 ...", giving "45". A missing file gives "", which
  // matches no parent id.
  const std::string stat = readAll(process / "stat");
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return {};
  const std::string rest = stat.substr(close + 2);
  return rest.substr(2, rest.find(' ', 2) - 2);
}

// Only all-digit entries of /proc are processes, so "self" and the like are skipped.
bool isProcessFolder(const std::filesystem::path& entry) {
  const std::string name = entry.filename();
  return !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
}

struct Child {
  pid_t pid;
  std::filesystem::path executable;  // empty when it cannot be read
};

// The running children of a process, each with its program file.
std::vector<Child> childrenOf(pid_t parent) {
  const std::string parentId = std::to_string(parent);
  std::vector<Child> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    if (!isProcessFolder(entry.path()) || parentOf(entry.path()) != parentId) continue;
    std::error_code error;
    // A child that ends or cannot be inspected gets an empty path through the error_code overload
    // instead of an exception.
    children.push_back({std::stoi(entry.path().filename()),
                        std::filesystem::read_symlink(entry.path() / "exe", error)});
  }
  return children;
}

}  // namespace

// The check runs at least once, even with a zero limit, and once more after the deadline passes.
bool pollUntil(std::chrono::milliseconds limit, const std::function<bool()>& check) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    if (check()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
}

std::vector<std::string> lines(const std::filesystem::path& file) {
  std::vector<std::string> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Only the file name is compared, so any path ending in the program name matches; an empty path
// matches no non-empty name.
std::vector<pid_t> childrenRunning(pid_t parent, std::string_view program) {
  std::vector<pid_t> running;
  for (const auto& child : childrenOf(parent)) {
    if (child.executable.filename() == program) running.push_back(child.pid);
  }
  return running;
}

// Port 0 lets the system choose a free port, which getsockname then reads back; on any failed step
// the socket is closed before throwing, so no half-made server remains.
CountingServer::CountingServer() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = 0;  // a free port, which the system picks
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (socket_ < 0 || bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(socket_, 16) != 0 ||
      getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (socket_ >= 0) ::close(socket_);
    throw std::runtime_error("the counting server cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  // Each connection is counted, gets an empty 200 response and is closed; accept fails once the
  // destructor shuts the socket down, which ends the thread.
  acceptor_ = std::thread([this] {
    for (;;) {
      const int client = accept(socket_, nullptr, nullptr);
      if (client < 0) return;  // shut down
      ++connections_;
      constexpr std::string_view kEmptyPage = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
      [[maybe_unused]] const auto sent = ::send(client, kEmptyPage.data(), kEmptyPage.size(), 0);
      ::close(client);
    }
  });
}

CountingServer::~CountingServer() {
  // shutdown makes the blocked accept return, so join can finish; the socket is closed only after
  // the thread no longer uses it.
  shutdown(socket_, SHUT_RDWR);
  acceptor_.join();
  ::close(socket_);
}

// Makes this process the child subreaper: descendants whose parent ends are re-parented to it, so
// a shell that restarts itself leaves its new instance as a child of the test.
void adoptOrphans() { prctl(PR_SET_CHILD_SUBREAPER, 1); }

// Returns only when DISPLAY is set; otherwise this process is replaced by VEVURU_OWN_DESKTOP, with
// every one of its own arguments, argv[0] included, after that program's path.
void ensureDisplay(int argc, char** argv) {
  if (std::getenv("DISPLAY") != nullptr) return;
  std::vector<char*> args{const_cast<char*>(VEVURU_OWN_DESKTOP)};
  args.insert(args.end(), argv, argv + argc);
  args.push_back(nullptr);
  execv(VEVURU_OWN_DESKTOP, args.data());
  std::perror(VEVURU_OWN_DESKTOP);
  std::exit(1);
}

// pid must be a child of this process, adopted ones included. On timeout the process is killed and
// reaped, so no zombie remains. A signal ends as 128 plus its number, so SIGKILL gives 137.
std::optional<int> Process::waitForExit(std::chrono::milliseconds limit) const {
  int status = 0;
  const bool ended = pollUntil(limit, [&] { return waitpid(pid, &status, WNOHANG) == pid; });
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return std::nullopt;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool Process::waitForStop(std::chrono::milliseconds limit) const {
  // WNOWAIT: an end in place of the stop stays there for waitForExit to read.
  siginfo_t seen{};
  const auto changed = [&] {
    // Reset before each try so a pass with nothing to report is not read as a change.
    seen.si_pid = 0;
    const int options = WSTOPPED | WEXITED | WNOHANG | WNOWAIT;
    return waitid(P_PID, static_cast<id_t>(pid), &seen, options) == 0 && seen.si_pid == pid;
  };
  // Polling also stops at an end, which then yields false since only CLD_STOPPED counts.
  return pollUntil(limit, changed) && seen.si_code == CLD_STOPPED;
}

// SIGCONT continues a process left stopped.
void Process::resume() const { kill(pid, SIGCONT); }

Process start(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
              const std::map<std::string, std::string>& environment,
              const std::optional<std::filesystem::path>& errorLog,
              const std::optional<std::filesystem::path>& outputLog) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string item(*entry);
    // Every variable named in the map is dropped here, so an empty value removes it: {"DISPLAY",
    // ""} starts the child with no DISPLAY at all.
    if (!environment.contains(item.substr(0, item.find('=')))) env.push_back(item);
  }
  for (const auto& [name, value] : environment) {
    if (!value.empty()) env.push_back(name + "=" + value);
  }
  std::vector<std::string> argv{executable.string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> argp, envp;
  // These pointers point into argv and env, which stay alive until posix_spawn has returned.
  for (auto& a : argv) argp.push_back(a.data());
  for (auto& e : env) envp.push_back(e.data());
  argp.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A given log file is created or truncated in the child with mode 0644; without one, the stream
  // is inherited.
  const auto redirect = [&](int stream, const std::optional<std::filesystem::path>& file) {
    if (file) {
      posix_spawn_file_actions_addopen(&actions, stream, file->c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
  };
  redirect(STDERR_FILENO, errorLog);
  redirect(STDOUT_FILENO, outputLog);
  pid_t pid = 0;
  // No PATH lookup is done, so executable has to be a path.
  const int failed =
      posix_spawn(&pid, executable.c_str(), &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start " + executable.string());
  return {pid};
}

std::vector<std::string> commandLine(pid_t pid) {
  // Empty arguments survive: "x\0--probe\0\0" gives {"x", "--probe", ""}.
  return splitNul(readAll("/proc/" + std::to_string(pid) + "/cmdline"));
}

std::optional<Process> waitForOtherChild(pid_t known, const std::filesystem::path& executable,
                                         std::chrono::milliseconds limit) {
  std::optional<Process> found;
  pollUntil(limit, [&] {
    // Children of this process are searched, not of known, since a restarted instance reaches the
    // test only by adoption; the full path has to equal the resolved /proc exe link.
    for (const auto& child : childrenOf(getpid())) {
      if (child.pid != known && child.executable == executable) {
        found = Process{child.pid};
        return true;
      }
    }
    return false;
  });
  return found;
}

namespace {

// The handler in force before the first Desktop installed its own; ignoreVanishedWindows hands
// every other error to it.
XErrorHandler defaultErrorHandler = nullptr;

// A window may go away between listing it and reading it (a shell that ends meanwhile); the
// read then fails with BadWindow, or BadDrawable or BadMatch for its pixels (a window destroyed
// or already unmapped), which the callers take as "no such window". Any other error ends the
// process, as by default.
int ignoreVanishedWindows(Display* display, XErrorEvent* error) {
  const bool vanished = error->error_code == BadWindow ||
                        (error->request_code == X_GetImage &&
                         (error->error_code == BadDrawable || error->error_code == BadMatch));
  return vanished ? 0 : defaultErrorHandler(display, error);
}

}  // namespace

Desktop::Desktop() : display_(XOpenDisplay(nullptr)) {
  if (display_ == nullptr)
    throw std::runtime_error("no X display (run the tests under run-on-own-desktop)");
  const XErrorHandler previous = XSetErrorHandler(&ignoreVanishedWindows);
  // A later Desktop gets ignoreVanishedWindows back as the previous handler; skipping it keeps the
  // handler from calling itself.
  if (previous != &ignoreVanishedWindows) defaultErrorHandler = previous;
}

Desktop::~Desktop() { XCloseDisplay(display_); }

std::vector<Window> Desktop::topLevels() const {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  std::vector<Window> out;
  // Only direct children of the root are listed; a failed query gives an empty list.
  if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
    out.assign(children, children + count);
    XFree(children);
  }
  return out;
}

std::optional<unsigned long> Desktop::cardinal(Window window, const char* property) const {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom atom = XInternAtom(display_, property, False);
  if (XGetWindowProperty(display_, window, atom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                         &after, &data) != Success ||
      data == nullptr) {
    return std::nullopt;
  }
  // The value is read before XFree; a missing property, or one with another item count or type,
  // gives nullopt.
  const unsigned long value = items == 1 ? *reinterpret_cast<unsigned long*>(data) : 0;
  XFree(data);
  if (items != 1) return std::nullopt;
  return value;
}

std::optional<Window> Desktop::waitForWindow(pid_t pid, std::chrono::milliseconds limit) const {
  std::optional<Window> found;
  pollUntil(limit, [&] {
    // XSync makes the server handle every request sent so far before the windows are listed.
    XSync(display_, False);
    for (const Window window : topLevels()) {
      XWindowAttributes attributes{};
      // Windows that are not viewable, or that vanished in between, are skipped.
      if (!XGetWindowAttributes(display_, window, &attributes) ||
          attributes.map_state != IsViewable)
        continue;
      if (cardinal(window, "_NET_WM_PID") == static_cast<unsigned long>(pid)) {
        found = window;
        return true;
      }
    }
    return false;
  });
  return found;
}

bool Desktop::showsWindow(pid_t pid, std::chrono::milliseconds limit) const {
  return waitForWindow(pid, limit).has_value();
}

std::string Desktop::title(Window window) const {
  XTextProperty text{};
  if (!XGetWMName(display_, window, &text) || text.value == nullptr) return {};
  // The bytes of the window name are taken as they are, with no conversion.
  std::string title(reinterpret_cast<char*>(text.value), text.nitems);
  XFree(text.value);
  return title;
}

std::pair<int, int> Desktop::size(Window window) const {
  XWindowAttributes attributes{};
  // A failed call leaves the attributes zeroed, giving {0, 0}.
  XGetWindowAttributes(display_, window, &attributes);
  return {attributes.width, attributes.height};
}

std::optional<std::pair<int, int>> Desktop::minimumSize(Window window) const {
  XSizeHints hints{};
  long supplied = 0;
  // nullopt unless the hints are set and include a minimum size.
  if (!XGetWMNormalHints(display_, window, &hints, &supplied) || !(hints.flags & PMinSize))
    return std::nullopt;
  return std::pair{hints.min_width, hints.min_height};
}

std::vector<unsigned long> Desktop::icon(Window window) const {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom atom = XInternAtom(display_, "_NET_WM_ICON", False);
  // Up to 1 << 20 32-bit items are read; the result is width, height, then the pixels in rows, and
  // an empty vector when the property is missing.
  if (XGetWindowProperty(display_, window, atom, 0, 1 << 20, False, XA_CARDINAL, &type, &format,
                         &items, &after, &data) != Success ||
      data == nullptr) {
    return {};
  }
  // Format-32 properties arrive as longs; only the low 32 bits carry the value.
  const auto* values = reinterpret_cast<unsigned long*>(data);
  std::vector<unsigned long> icon;
  for (unsigned long i = 0; i < items; ++i) icon.push_back(values[i] & 0xFFFFFFFFul);
  XFree(data);
  return icon;
}

Rgb Desktop::pixel(Window window, int x, int y) const {
  const auto one = pixels(window, x, y, 1, 1);
  // Channels are 0 to 255, so {-1, -1, -1} never equals a wanted colour.
  return one.empty() ? Rgb{-1, -1, -1} : one.front();
}

// Pixels come row by row, index y * width + x; red, green and blue come from bits 23–16, 15–8 and
// 7–0 of each value. A window that has vanished gives an empty vector.
std::vector<Rgb> Desktop::pixels(Window window, int x, int y, int width, int height) const {
  XImage* image = XGetImage(display_, window, x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image == nullptr) return {};
  std::vector<Rgb> out;
  out.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const unsigned long value = XGetPixel(image, column, row);
      out.push_back({static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                     static_cast<int>(value & 0xFF)});
    }
  }
  XDestroyImage(image);
  return out;
}

Rgb Desktop::waitForPixel(Window window, int x, int y, const std::vector<Rgb>& wanted,
                          std::chrono::milliseconds limit) const {
  // The last colour read is returned even when none was wanted, so callers can compare it and
  // report a timeout; pollUntil's first check always sets it.
  Rgb seen{};
  waitForPixelWhere(
      window, x, y,
      [&](Rgb colour) {
        seen = colour;
        return std::find(wanted.begin(), wanted.end(), colour) != wanted.end();
      },
      limit);
  return seen;
}

bool Desktop::waitForPixelWhere(Window window, int x, int y, const std::function<bool(Rgb)>& check,
                                std::chrono::milliseconds limit) const {
  return pollUntil(limit, [&] { return check(pixel(window, x, y)); });
}

void Desktop::watchMaps() {
  // SubstructureNotify on the root reports the mapping of every top-level window.
  XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
  // Discards events already queued so only later maps are counted.
  XSync(display_, True);  // forget what happened before
  maps_ = 0;
}

// Drains every event the server has sent so far; the count adds up from the last watchMaps.
int Desktop::mapsSinceWatch() const {
  XSync(display_, False);
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type == MapNotify) ++maps_;
  }
  return maps_;
}

// Sends WM_DELETE_WINDOW the way a window manager asks a window to close, and flushes it at once
// without waiting for any answer.
void Desktop::close(Window window) const {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, window, False, NoEventMask, &event);
  XFlush(display_);
}

}  // namespace vevuru::e2e::shell
