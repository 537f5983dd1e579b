#include "platform/gtk/gtk_runtime.hpp"

#include <gtk/gtk.h>

#include <stdexcept>
#include <string>

#include "platform/gtk/web_view_window.hpp"

namespace vevuru::platform::gtk {

GtkRuntime::GtkRuntime(std::chrono::milliseconds lastFrameLimit) : lastFrameLimit_(lastFrameLimit) {
  if (!gtk_init_check(nullptr, nullptr))
    throw std::runtime_error("the windowing system cannot be reached (is a display set?)");
}

GtkRuntime::~GtkRuntime() = default;

int GtkRuntime::run(LoopEvents events) {
  events_ = std::move(events);
  {
    const std::lock_guard lock(mutex_);
    tasks_.push_front([this] { events_.ready(); });
    if (!wakeScheduled_) g_idle_add(&GtkRuntime::drain, this);
    wakeScheduled_ = true;
  }
  gtk_main();
  {
    const std::lock_guard lock(mutex_);
    ended_ = true;
    tasks_.clear();
  }
  if (failure_) std::rethrow_exception(failure_);
  return exitCode_;
}

bool GtkRuntime::post(Task task) {
  const std::lock_guard lock(mutex_);
  if (ended_) return false;
  tasks_.push_back(std::move(task));
  if (!wakeScheduled_) {
    wakeScheduled_ = true;
    // Wakes the main context from any thread. At the default priority, not the idle one: the
    // page's answers must not wait behind the window's frames, which a busy machine or an
    // animation keeps coming.
    g_idle_add_full(G_PRIORITY_DEFAULT, &GtkRuntime::drain, this, nullptr);
  }
  return true;
}

int GtkRuntime::drain(void* self) {
  auto& runtime = *static_cast<GtkRuntime*>(self);
  for (;;) {
    Task task;
    {
      const std::lock_guard lock(runtime.mutex_);
      if (runtime.tasks_.empty() || runtime.quitting_) {
        runtime.wakeScheduled_ = false;
        return G_SOURCE_REMOVE;
      }
      task = std::move(runtime.tasks_.front());
      runtime.tasks_.pop_front();
    }
    runtime.guarded(task);
  }
}

void GtkRuntime::exit(int code) {
  if (quitting_) return;
  quitting_ = true;
  exitCode_ = code;
  // The windows show their pages as they are now before the loop ends, and keep showing them
  // until the process is gone (an install ends it just after the page's last change). A window
  // whose last frame does not come, as its page is stuck or the machine busy, holds the end back
  // no longer than the limit.
  for (const auto& window : windows_) {
    if (window->showLastFrame([this] {
          if (--unpainted_ == 0) quit();
        }))
      ++unpainted_;
  }
  if (unpainted_ == 0) return quit();
  lastPaintLimit_ = g_timeout_add(static_cast<guint>(lastFrameLimit_.count()),
                                  &GtkRuntime::onLastPaintLimit, this);
}

int GtkRuntime::onLastPaintLimit(void* self) {
  auto& runtime = *static_cast<GtkRuntime*>(self);
  runtime.lastPaintLimit_ = 0;
  runtime.quit();
  return G_SOURCE_REMOVE;
}

void GtkRuntime::quit() {
  if (loopQuit_) return;
  loopQuit_ = true;
  if (lastPaintLimit_ != 0) g_source_remove(lastPaintLimit_);
  lastPaintLimit_ = 0;
  gdk_display_sync(gdk_display_get_default());  // the display has drawn what was painted
  gtk_main_quit();
}

void GtkRuntime::fail(std::exception_ptr failure) noexcept {
  if (!failure_) failure_ = failure;
  quitting_ = true;
  quit();
}

void GtkRuntime::openWindow(const WindowSettings& settings, const WindowIcon& icon,
                            WebViewSetup webView) {
  windows_.push_back(std::make_unique<WebViewWindow>(*this, settings, icon, std::move(webView)));
  ++openWindows_;
}

void GtkRuntime::windowDestroyed() {
  if (--openWindows_ == 0 && events_.lastWindowClosed) events_.lastWindowClosed();
}

std::string_view GtkRuntime::bridgeTransport() const {
  // Taken before the page's own scripts run, so that they cannot put another in its place.
  static const std::string transport =
      "((handler) => (message) => handler.postMessage(message))(window.webkit.messageHandlers." +
      std::string(kBridgeHandlerName) + ")";
  return transport;
}

}  // namespace vevuru::platform::gtk
