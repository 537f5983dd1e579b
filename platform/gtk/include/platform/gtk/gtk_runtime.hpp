#pragma once

#include <chrono>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/app/runtime.hpp"

namespace vevuru::platform::gtk {

class WebViewWindow;

// The event loop of GTK 3 on the main thread, with WebKitGTK web views. Constructing it
// connects to the display; it throws when there is none. An exit waits for the windows' last
// frames no longer than `lastFrameLimit`.
class GtkRuntime final : public Runtime {
 public:
  explicit GtkRuntime(std::chrono::milliseconds lastFrameLimit = PageWaits{}.lastFrame);
  ~GtkRuntime() override;

  int run(LoopEvents events) override;
  bool post(Task task) override;
  void exit(int code) override;
  void openWindow(const WindowSettings& settings, const WindowIcon& icon,
                  WebViewSetup webView) override;
  std::string_view bridgeTransport() const override;

  // The name under which pages post their messages (window.webkit.messageHandlers.<name>).
  static constexpr std::string_view kBridgeHandlerName = "vevuru";

  // Runs a handler inside the loop; a failure stops the loop and is rethrown by run().
  template <typename Handler>
  void guarded(Handler&& handler) noexcept {
    try {
      handler();
    } catch (...) {
      fail(std::current_exception());
    }
  }

  // A window of this runtime was closed and destroyed.
  void windowDestroyed();

 private:
  static int drain(void* self);
  static int onLastPaintLimit(void* self);
  void fail(std::exception_ptr failure) noexcept;
  void quit();  // ends the loop, once

  std::mutex mutex_;
  std::deque<Task> tasks_;
  bool wakeScheduled_ = false;
  bool ended_ = false;

  LoopEvents events_;
  const std::chrono::milliseconds lastFrameLimit_;
  bool quitting_ = false;
  int unpainted_ = 0;            // windows whose last paint the exit waits for
  unsigned lastPaintLimit_ = 0;  // the source that stops waiting for them
  bool loopQuit_ = false;
  int exitCode_ = 0;
  std::exception_ptr failure_;
  // Closed windows stay here until the runtime ends: the web view may still call back into them.
  std::vector<std::unique_ptr<WebViewWindow>> windows_;
  int openWindows_ = 0;
};

}  // namespace vevuru::platform::gtk
