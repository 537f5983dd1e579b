/*
 * Builds one window around one web view and wires the web view's events to the WebViewSetup. The
 * web view gets a web context with its own data manager and the private scheme, and a content
 * manager that injects the bridge script and passes page messages to setup_.receive. Requests on
 * the private scheme are answered from setup_.serve through a chunked stream. Navigations are put
 * to setup_.mayNavigate, and a terminated web process is reported and the page reloaded.
 * showLastFrame snapshots the visible page; paintLastFrame has the view draw that picture and
 * waits on the frame clock's after-paint to return the callback, a wait that onDestroy and the
 * destructor cut short. Every signal callback runs its work through runtime_.guarded, so an
 * exception ends the loop instead of passing through GLib.
 */
#include "platform/gtk/web_view_window.hpp"

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "chunked_bytes_stream.hpp"
#include "platform/app/private_origin.hpp"
#include "platform/gtk/gtk_runtime.hpp"

namespace vevuru::platform::gtk {

namespace {

// Drops this code's own reference when the scope ends. Objects handed on, such as the context, the
// content manager, the pixbuf, the stream and the response, are kept alive by what they were
// handed to.
template <typename T>
struct GObjectUnref {
  void operator()(T* object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref<T>>;

// Expects tightly packed RGBA with 4 bytes per pixel and a row stride of width × 4. A 32×32 icon
// needs 4,096 bytes. The local bytes reference is dropped because the pixbuf holds its own.
GdkPixbuf* pixbufOf(const WindowIcon& icon) {
  GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                                icon.height, icon.width * 4);
  g_bytes_unref(bytes);
  return pixbuf;
}

// An incognito window gets an ephemeral data manager. Otherwise both data and cache live under
// dataFolder. The context keeps the manager, so the local reference goes on return.
WebKitWebContext* newWebContext(const WebViewSetup& setup, bool incognito) {
  const std::string folder = setup.dataFolder.string();
  GObjectPtr<WebKitWebsiteDataManager> data(
      incognito ? webkit_website_data_manager_new_ephemeral()
                : webkit_website_data_manager_new("base-data-directory", folder.c_str(),
                                                  "base-cache-directory", folder.c_str(), nullptr));
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data.get());
  // Secure, so that the page counts as a secure context; CORS-enabled, so that its fetches
  // of the book and the WebAssembly module are same-origin requests.
  const std::string scheme(kPrivateScheme);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  return context;
}

}  // namespace

WebViewWindow::WebViewWindow(GtkRuntime& runtime, const WindowSettings& settings,
                             const WindowIcon& icon, WebViewSetup setup)
    : runtime_(runtime), setup_(std::move(setup)) {
  // The context is unreferenced when the constructor ends; the web view made below holds it from
  // then on.
  GObjectPtr<WebKitWebContext> context(newWebContext(setup_, settings.incognito));
  // `this` is passed with no destroy notify. The runtime's windows_ keeps each window until the
  // runtime ends, and that covers this pointer.
  webkit_web_context_register_uri_scheme(context.get(), std::string(kPrivateScheme).c_str(),
                                         &WebViewWindow::onSchemeRequest, this, nullptr);

  // The bridge goes only into pages on the private origin, in the top frame.
  const std::string pattern = std::string(kPrivateOrigin) + "/*";
  // WebKit reads the allow list up to the null entry.
  const char* allowList[] = {pattern.c_str(), nullptr};
  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  WebKitUserScript* script =
      webkit_user_script_new(setup_.bridgeScript.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowList, nullptr);
  webkit_user_content_manager_add_script(content.get(), script);
  webkit_user_script_unref(script);
  const std::string handler(GtkRuntime::kBridgeHandlerName);
  // The signal detail names the handler, so only messages posted to "vevuru" reach onMessage.
  g_signal_connect(content.get(), ("script-message-with-reply-received::" + handler).c_str(),
                   G_CALLBACK(&WebViewWindow::onMessage), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content.get(),
                                                                         handler.c_str(), nullptr);

  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(),
                                       "user-content-manager", content.get(), nullptr));
  g_signal_connect(view_, "load-changed", G_CALLBACK(&WebViewWindow::onLoadChanged), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(&WebViewWindow::onDecidePolicy), this);
  g_signal_connect(view_, "web-process-terminated",
                   G_CALLBACK(&WebViewWindow::onWebProcessTerminated), this);
  // These handlers get no user data: they look only at the drag context, never at the window.
  if (!settings.dragDropEnabled) {
    g_signal_connect(view_, "drag-motion", G_CALLBACK(&WebViewWindow::onDragMotion), nullptr);
    g_signal_connect(view_, "drag-drop", G_CALLBACK(&WebViewWindow::onDragDrop), nullptr);
  }

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), settings.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), settings.width, settings.height);
  // Hints are set only when a minimum is given. A missing one counts as 0, so a width-only minimum
  // leaves the height free.
  if (settings.minWidth || settings.minHeight) {
    GdkGeometry geometry{};
    geometry.min_width = settings.minWidth.value_or(0);
    geometry.min_height = settings.minHeight.value_or(0);
    gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &geometry, GDK_HINT_MIN_SIZE);
  }
  gtk_window_set_resizable(GTK_WINDOW(window_), settings.resizable);
  gtk_window_set_decorated(GTK_WINDOW(window_), settings.decorations);
  if (!icon.rgba.empty()) {
    GObjectPtr<GdkPixbuf> pixbuf(pixbufOf(icon));
    gtk_window_set_icon(GTK_WINDOW(window_), pixbuf.get());
  }
  // The window owns the view from here on. Destroying the window destroys the view, which
  // onDestroy marks by clearing both pointers.
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  g_signal_connect(window_, "destroy", G_CALLBACK(&WebViewWindow::onDestroy), this);

  // The page loads whether or not the window is shown.
  webkit_web_view_load_uri(view_, setup_.startAddress.c_str());
  if (settings.visible) gtk_widget_show_all(window_);
}

// While the window still exists, a pending last-frame wait is dropped without being called. The
// handlers are disconnected before the window is destroyed, so onDestroy does not run on a window
// being torn down. Once onDestroy has run, window_ is null and nothing is left to undo.
WebViewWindow::~WebViewWindow() {
  if (window_ != nullptr) {
    takePaintCallback();
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(window_);
  }
  if (lastFrame_ != nullptr) cairo_surface_destroy(lastFrame_);
}

// The web view's frames reach the window by a path of their own, some time after the page has
// taken them as drawn; so the last one is rendered afresh and the window paints it itself.
bool WebViewWindow::showLastFrame(std::function<void()> shown) {
  // Refused when the window is gone or unmapped, while a wait is pending, or once a snapshot is
  // held. This keeps a single wait per window.
  if (window_ == nullptr || !gtk_widget_get_mapped(window_) || shown_ || lastFrame_ != nullptr)
    return false;
  shown_ = std::move(shown);
  // The cancellable lets takePaintCallback abandon the snapshot if the window goes first.
  rendering_ = g_cancellable_new();
  webkit_web_view_get_snapshot(view_, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
                               rendering_, &WebViewWindow::onLastFrameRendered, this);
  return true;
}

void WebViewWindow::onLastFrameRendered(GObject* view, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  cairo_surface_t* frame =
      webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, &error);
  // A cancellation only comes from takePaintCallback, which may have been called by the
  // destructor, so `self` is not touched.
  const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  g_clear_error(&error);
  if (cancelled) return;  // the window is gone, perhaps with `self`
  auto& window = *static_cast<WebViewWindow*>(self);
  // Any other error leaves the frame null, and paintLastFrame then waits for any plain paint.
  window.lastFrame_ = frame;  // none when the page could not be rendered
  window.paintLastFrame();
}

void WebViewWindow::paintLastFrame() {
  g_clear_object(&rendering_);
  GdkFrameClock* clock = gtk_widget_get_frame_clock(window_);
  // A window with no frame clock will never report a paint, so the callback runs at once.
  if (clock == nullptr) return runtime_.guarded(takePaintCallback());
  // The draw handler is never disconnected. Every later draw of the view paints the snapshot, and
  // this is what keeps the picture in place until the process ends.
  if (lastFrame_ != nullptr)
    g_signal_connect(view_, "draw", G_CALLBACK(&WebViewWindow::onDrawLastFrame), this);
  paintClock_ = clock;
  paintHandler_ =
      g_signal_connect(clock, "after-paint", G_CALLBACK(&WebViewWindow::onAfterPaint), this);
  gtk_widget_queue_draw(GTK_WIDGET(view_));
}

// The snapshot covers the visible region, so it is painted from the view's top-left corner.
gboolean WebViewWindow::onDrawLastFrame(GtkWidget*, cairo_t* cr, gpointer self) {
  auto& window = *static_cast<WebViewWindow*>(self);
  cairo_set_source_surface(cr, window.lastFrame_, 0, 0);
  cairo_paint(cr);
  window.lastFrameDrawn_ = true;
  return TRUE;  // in place of the web view's own, later frames
}

void WebViewWindow::onAfterPaint(GdkFrameClock*, gpointer self) {
  auto& window = *static_cast<WebViewWindow*>(self);
  // A paint that came before the view drew the snapshot does not count. With no snapshot, the
  // first paint ends the wait.
  if (window.lastFrame_ != nullptr && !window.lastFrameDrawn_) return;  // a paint without it
  window.runtime_.guarded(window.takePaintCallback());
}

// Cancelling comes before the unref, so a pending snapshot callback sees the cancellation and
// returns early. Exchanging shown_ for null means the callback is handed out at most once.
std::function<void()> WebViewWindow::takePaintCallback() {
  if (rendering_ != nullptr) g_cancellable_cancel(rendering_);
  g_clear_object(&rendering_);
  if (paintHandler_ != 0) g_signal_handler_disconnect(paintClock_, paintHandler_);
  paintHandler_ = 0;
  paintClock_ = nullptr;
  return std::exchange(shown_, nullptr);
}

void WebViewWindow::onSchemeRequest(WebKitURISchemeRequest* request, gpointer self) {
  auto& window = *static_cast<WebViewWindow*>(self);
  // The request is captured by reference, which holds because serve answers it before returning.
  window.runtime_.guarded([&] { window.serve(request); });
}

void WebViewWindow::serve(WebKitURISchemeRequest* request) {
  // The stream reads the body in place, with its length known up front; the bytes object frees
  // the answer when it is done.
  auto* owned = new AssetResponse(setup_.serve(webkit_uri_scheme_request_get_uri(request)));
  GBytes* body = g_bytes_new_with_free_func(
      owned->body.data(), owned->body.size(),
      [](gpointer a) { delete static_cast<AssetResponse*>(a); }, owned);
  GObjectPtr<GInputStream> stream(newChunkedBytesStream(body));
  const auto size = static_cast<gint64>(g_bytes_get_size(body));

  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), size));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(owned->status), nullptr);
  // The content type is set on its own, besides being copied with the other headers.
  const std::string type(owned->header("Content-Type"));
  webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : owned->headers)
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  // The web view takes the length from the response alone; the page reads it from the header.
  soup_message_headers_set_content_length(headers, size);
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  // Only the local reference goes; the stream still holds the body.
  g_bytes_unref(body);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

gboolean WebViewWindow::onMessage(WebKitUserContentManager*, JSCValue* message,
                                  WebKitScriptMessageReply* reply, gpointer self) {
  auto& window = *static_cast<WebViewWindow*>(self);
  window.runtime_.guarded([&] { window.receive(message, reply); });
  // TRUE tells WebKit that the message is handled and that the reply will come through the reply
  // object, possibly later.
  return TRUE;
}

void WebViewWindow::receive(JSCValue* message, WebKitScriptMessageReply* reply) {
  // After onDestroy the view is gone, and the message is dropped with no reply.
  if (view_ == nullptr) return;
  std::unique_ptr<char, decltype(&g_free)> json(jsc_value_to_json(message, 0), &g_free);
  const char* address = webkit_web_view_get_uri(view_);

  // The reply and the JavaScript context are referenced and owned by the sink's copies. The sink
  // can therefore be called after this function returns, and both stay valid until the last copy
  // goes.
  std::shared_ptr<WebKitScriptMessageReply> pending(webkit_script_message_reply_ref(reply),
                                                    &webkit_script_message_reply_unref);
  std::shared_ptr<JSCContext> context(JSC_CONTEXT(g_object_ref(jsc_value_get_context(message))),
                                      &g_object_unref);
  ReplySink sink = [pending, context](const Reply& answer) {
    // The page gets {"ok":true,"value":...} or {"ok":false,"error":...}. The replace handler turns
    // invalid UTF-8 into replacement characters instead of throwing.
    const nlohmann::json envelope = answer.ok
                                        ? nlohmann::json{{"ok", true}, {"value", answer.value}}
                                        : nlohmann::json{{"ok", false}, {"error", answer.error}};
    const std::string text =
        envelope.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    GObjectPtr<JSCValue> value(jsc_value_new_from_json(context.get(), text.c_str()));
    webkit_script_message_reply_return_value(pending.get(), value.get());
  };
  // A null JSON text or address is passed on as an empty string.
  setup_.receive({json ? json.get() : "", address ? address : "", {}, std::move(sink)});
}

void WebViewWindow::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto& window = *static_cast<WebViewWindow*>(self);
  // Only a committed load is reported, not its start or its finish.
  if (event == WEBKIT_LOAD_COMMITTED)
    window.runtime_.guarded([&] { window.setup_.pageCommitted(); });
}

gboolean WebViewWindow::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                       WebKitPolicyDecisionType type, gpointer self) {
  auto& window = *static_cast<WebViewWindow*>(self);
  // Response decisions are left to WebKit's default by returning FALSE.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  // Navigations of any frame, and new windows, which the shell never opens.
  bool allowed = false;
  window.runtime_.guarded([&] {
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // Only a navigation action can be allowed, so new-window requests are always refused. If
    // mayNavigate throws, allowed stays false and the navigation is ignored.
    allowed = type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && address != nullptr &&
              window.setup_.mayNavigate(address);
  });
  if (!allowed) webkit_policy_decision_ignore(decision);
  // TRUE, once the decision is ignored, stops WebKit from applying its default.
  return !allowed;
}

void WebViewWindow::onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason,
                                           gpointer self) {
  auto& window = *static_cast<WebViewWindow*>(self);
  window.runtime_.guarded([&] {
    window.setup_.webProcessEnded();
    // The setup is told first, then the same view reloads its page.
    webkit_web_view_reload(view);
  });
}

// Drags from other programs (files from the desktop) are refused; drags inside the page, whose
// source is the web view itself, go on to the page.
gboolean WebViewWindow::onDragMotion(GtkWidget*, GdkDragContext* context, gint, gint, guint time,
                                     gpointer) {
  // A drag whose source widget is in this process passes through to the page.
  if (gtk_drag_get_source_widget(context) != nullptr) return FALSE;
  // An action of 0 tells the source that a drop here is refused.
  gdk_drag_status(context, static_cast<GdkDragAction>(0), time);
  return TRUE;
}

gboolean WebViewWindow::onDragDrop(GtkWidget*, GdkDragContext* context, gint, gint, guint time,
                                   gpointer) {
  if (gtk_drag_get_source_widget(context) != nullptr) return FALSE;
  // The drop is finished as failed, and the source is not asked to delete anything.
  gtk_drag_finish(context, FALSE, FALSE, time);
  return TRUE;
}

void WebViewWindow::onDestroy(GtkWidget*, gpointer self) {
  auto& window = *static_cast<WebViewWindow*>(self);
  // Cleared first, so the destructor skips its teardown, showLastFrame refuses, and receive
  // ignores late messages.
  window.window_ = nullptr;
  window.view_ = nullptr;
  // Its clock goes with it: nothing more is painted.
  if (auto painted = window.takePaintCallback()) window.runtime_.guarded(painted);
  // Lets the runtime count down its open windows; the last one to go fires lastWindowClosed.
  window.runtime_.guarded([&] { window.runtime_.windowDestroyed(); });
}

}  // namespace vevuru::platform::gtk
