#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

#include "platform/app/runtime.hpp"

namespace vevuru::platform::gtk {

class GtkRuntime;

// One top-level window filled by one web view that shows the private origin.
class WebViewWindow {
 public:
  WebViewWindow(GtkRuntime& runtime, const WindowSettings& settings, const WindowIcon& icon,
                WebViewSetup setup);
  ~WebViewWindow();
  WebViewWindow(const WebViewWindow&) = delete;
  WebViewWindow& operator=(const WebViewWindow&) = delete;

  // Calls back once the window has painted its next frame, which shows what the web view holds
  // by then (or once the window is destroyed first). False, and no call, when the window is not
  // on screen.
  bool afterNextPaint(std::function<void()> painted);

 private:
  static void onSchemeRequest(WebKitURISchemeRequest* request, gpointer self);
  static gboolean onMessage(WebKitUserContentManager*, JSCValue* message,
                            WebKitScriptMessageReply* reply, gpointer self);
  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self);
  static void onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason,
                                     gpointer self);
  static gboolean onDragMotion(GtkWidget*, GdkDragContext* context, gint, gint, guint time,
                               gpointer);
  static gboolean onDragDrop(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer);
  static void onDestroy(GtkWidget*, gpointer self);
  static void onAfterPaint(GdkFrameClock* clock, gpointer self);

  void serve(WebKitURISchemeRequest* request);
  // Stops waiting for the next paint; the callback that waited, if any.
  std::function<void()> takePaintCallback();
  void receive(JSCValue* message, WebKitScriptMessageReply* reply);

  GtkRuntime& runtime_;
  WebViewSetup setup_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::function<void()> painted_;  // waiting for the frame clock's next paint
  GdkFrameClock* paintClock_ = nullptr;
  gulong paintHandler_ = 0;
};

}  // namespace vevuru::platform::gtk
