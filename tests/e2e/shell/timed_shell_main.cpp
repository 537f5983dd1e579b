// The product's shell serving whichever page its asset table holds, with a watcher that reads
// the page's own start-up timings once the page says it is ready, then fetches the book once more
// from the page to time its transfer alone. It writes both (one JSON object) to the file named by
// VEVURU_BENCH_TIMINGS and closes the window, which ends the shell. The window benchmark starts
// it with the product page and with the floor page.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "chess_vevuru_lib/run.hpp"

namespace {

// Times in ms from the navigation's start, on the page's own clock: null until ready. The floor
// marks "floor: ready"; the product page measures its book load, whose end is the book ready,
// and then shows the explorer. Either page may mark itself failed on its body.
constexpr char kReadyScript[] = R"js(
(() => {
  const entry = (name) => performance.getEntriesByName(name)[0]
  if (document.body?.dataset.ready === 'failed') return JSON.stringify({ failed: document.body.innerText })
  const floor = entry('floor: ready')
  const load = entry('book: load')
  let ready
  if (floor) ready = floor.startTime
  else if (load && document.querySelector('section[aria-label="Opening explorer"]')) ready = load.startTime + load.duration
  else return null
  const timings = { ready, pageFetch: entry('book: fetch')?.duration, navigationStart: performance.timeOrigin }
  // Where the time went, for the benchmark's breakdown: the page's own steps and paints, each
  // from the navigation's start. (The web view keeps no resource timings for the private scheme.)
  for (const step of performance.getEntriesByType('measure')) {
    timings[`${step.name} (start)`] = step.startTime
    timings[`${step.name} (end)`] = step.startTime + step.duration
  }
  for (const paint of performance.getEntriesByType('paint')) timings[paint.name] = paint.startTime
  const page = performance.getEntriesByType('navigation')[0]
  if (page) {
    timings['document (last byte)'] = page.responseEnd
    timings['document (parsed)'] = page.domContentLoadedEventStart
  }
  return JSON.stringify(timings)
})()
)js";

// The book's transfer alone, on a page that is done starting (past any cache).
constexpr char kFetchScript[] = R"js(
const started = performance.now()
const response = await fetch('/openings.db?again', { cache: 'no-store' })
const bytes = (await response.arrayBuffer()).byteLength
return JSON.stringify({ fetch: performance.now() - started, fetchedBytes: bytes })
)js";

nlohmann::json timings;
bool evaluating = false;
// The process's start on the wall clock, in ms, which the page's time origin is measured on too.
double startedAt = 0;

WebKitWebView* shellView() {
  GList* windows = gtk_window_list_toplevels();
  WebKitWebView* found = nullptr;
  for (GList* item = windows; item != nullptr && found == nullptr; item = item->next) {
    GtkWidget* child = GTK_IS_BIN(item->data) ? gtk_bin_get_child(GTK_BIN(item->data)) : nullptr;
    if (child != nullptr && WEBKIT_IS_WEB_VIEW(child)) found = WEBKIT_WEB_VIEW(child);
  }
  g_list_free(windows);
  return found;
}

void report(WebKitWebView* view) {
  const char* file = std::getenv("VEVURU_BENCH_TIMINGS");
  std::ofstream(file == nullptr ? "" : file) << timings.dump() << '\n';
  gtk_window_close(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view))));
}

// The script's answer as a JSON object; nothing while it has none (or no document to run in).
nlohmann::json answerOf(JSCValue* value, GError* error) {
  if (value == nullptr) {
    g_error_free(error);
    return nullptr;
  }
  nlohmann::json answer;
  if (jsc_value_is_string(value)) {
    char* text = jsc_value_to_string(value);
    answer = nlohmann::json::parse(text, nullptr, false);
    g_free(text);
  }
  g_object_unref(value);
  return answer.is_object() ? answer : nullptr;
}

void onFetched(GObject* object, GAsyncResult* result, gpointer) {
  auto* view = WEBKIT_WEB_VIEW(object);
  GError* error = nullptr;
  const auto answer =
      answerOf(webkit_web_view_call_async_javascript_function_finish(view, result, &error), error);
  if (answer.is_object()) timings.update(answer);
  report(view);
}

void onReadyAsked(GObject* object, GAsyncResult* result, gpointer) {
  auto* view = WEBKIT_WEB_VIEW(object);
  GError* error = nullptr;
  const auto answer =
      answerOf(webkit_web_view_evaluate_javascript_finish(view, result, &error), error);
  if (!answer.is_object()) {
    evaluating = false;  // not ready yet: the next tick asks again
    return;
  }
  timings = answer;
  if (timings.contains("failed")) return report(view);
  if (timings["navigationStart"].is_number())
    timings["shell start -> navigation"] = timings["navigationStart"].get<double>() - startedAt;
  timings.erase("navigationStart");
  webkit_web_view_call_async_javascript_function(view, kFetchScript, -1, nullptr, nullptr, nullptr,
                                                 nullptr, &onFetched, nullptr);
}

gboolean poll(gpointer) {
  if (!timings.is_null()) return G_SOURCE_REMOVE;  // ready: the fetch takes it from here
  if (evaluating) return G_SOURCE_CONTINUE;
  if (WebKitWebView* view = shellView()) {
    evaluating = true;
    webkit_web_view_evaluate_javascript(view, kReadyScript, -1, nullptr, nullptr, nullptr,
                                        &onReadyAsked, nullptr);
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main() {
  startedAt = static_cast<double>(g_get_real_time()) / 1000;
  // The figures come from the page's clock, so the polling interval does not enter them.
  g_timeout_add(20, &poll, nullptr);
  vevuru::chess_vevuru_lib::run();
}
