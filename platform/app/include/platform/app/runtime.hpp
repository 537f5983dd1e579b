#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/app/asset_server.hpp"
#include "platform/app/configuration.hpp"
#include "platform/app/reply.hpp"

namespace vevuru::platform {

using Task = std::function<void()>;

// A command message as the page's bridge object posted it, with where it came from.
struct IncomingMessage {
  std::string json;         // {"cmd": "...", "payload": ...}
  std::string pageAddress;  // the calling page's current address
  std::string windowLabel;
  ReplySink reply;  // main thread only; called at most once
};

// What a web view needs from the application.
struct WebViewSetup {
  std::string startAddress;
  std::filesystem::path dataFolder;
  std::string bridgeScript;  // injected into every page on the private origin before its scripts
  std::function<AssetResponse(std::string_view address)> serve;
  std::function<void(IncomingMessage)> receive;
  std::function<void()> pageCommitted;  // a new document replaced the previous one
  // Whether the web view may go to the address (in any frame); refused navigations never start.
  std::function<bool(std::string_view address)> mayNavigate;
  // The web process died; the page is loaded again unless this throws.
  std::function<void()> webProcessEnded;
};

struct LoopEvents {
  std::function<void()> ready;  // once, when the loop starts
  std::function<void()> lastWindowClosed;
};

// The windowing toolkit underneath the application. Everything but post() runs on the main
// thread; failures are exceptions, and a handler that throws inside the loop stops it.
class Runtime {
 public:
  virtual ~Runtime() = default;

  // Runs the event loop until an exit is requested and returns its code. An exception thrown
  // by a handler inside the loop ends the loop and is rethrown from here.
  virtual int run(LoopEvents events) = 0;

  // Any thread: queues a task for the main thread, carried out in posting order. False when
  // the loop has ended.
  virtual bool post(Task task) = 0;

  // Main thread: ends the loop with a code after the current event, once the windows have put
  // on screen what their web views hold.
  virtual void exit(int code) = 0;

  // Main thread: makes a native window with its web view; throws when that fails.
  virtual void openWindow(const WindowSettings& settings, const WindowIcon& icon,
                          WebViewSetup webView) = 0;

  // How the bridge script reaches the shell in this toolkit's web view: a script expression
  // that gives a function taking the message object and returning a promise of the reply
  // envelope ({ok, value} or {ok: false, error}).
  virtual std::string_view bridgeTransport() const = 0;
};

}  // namespace vevuru::platform
