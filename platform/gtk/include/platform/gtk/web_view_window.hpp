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

  // Has the window show the page as it is now, and nothing later, until it goes: the web view
  // renders the page afresh and the window paints that picture in its place. Calls back once the
  // window has painted it (or the plain next frame when the page cannot be rendered, or once the
  // window is destroyed first). False, and no call, when the window is not on screen.
  bool showLastFrame(std::function<void()> shown);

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
  static void onLastFrameRendered(GObject* view, GAsyncResult* result, gpointer self);
  static gboolean onDrawLastFrame(GtkWidget*, cairo_t* cr, gpointer self);
  static void onAfterPaint(GdkFrameClock* clock, gpointer self);
  // Waits for the window's next paint once the last frame, if any, is drawn in it.
  void paintLastFrame();

  void serve(WebKitURISchemeRequest* request);
  // Stops waiting for the last frame; the callback that waited, if any.
  std::function<void()> takePaintCallback();
  void receive(JSCValue* message, WebKitScriptMessageReply* reply);

  GtkRuntime& runtime_;
  WebViewSetup setup_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::function<void()> shown_;           // waiting for the last frame to be painted
  GCancellable* rendering_ = nullptr;     // the page's last frame being rendered
  cairo_surface_t* lastFrame_ = nullptr;  // what the window shows in place of the web view
  bool lastFrameDrawn_ = false;
  GdkFrameClock* paintClock_ = nullptr;
  gulong paintHandler_ = 0;
};

}  // namespace vevuru::platform::gtk
