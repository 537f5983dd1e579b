// The shell serving the page it is linked with (the updater probe page, or the trainer's own
// page), with the update section that the test wrote into the file named by
// VEVURU_E2E_UPDATER_SETTINGS in place of the compiled-in one: its endpoint is the test's server
// on 127.0.0.1 and its key was made for the test run. Started as the product is, with one
// component of the test's beside the product's own: "probe|note" writes the page's text to
// standard error at once, on the main thread, before the shell takes the page's next message.
// The test's installer writes to the same stream, so that one file shows what the probe page had
// received by the time the installer started.
//
// Its waits for the page last as long as only a stall lasts, so that a busy machine never ends
// one that the product bounds. When VEVURU_E2E_STOP_AT_END is set, the process stops itself
// (SIGSTOP) once the event loop has ended and before it is gone: the windows still show what the
// end left on screen, for the test to read, until the test lets it go on (SIGCONT). When
// VEVURU_E2E_END_AT_DOWNLOAD_ANSWER is set, the page never hears how its download went: the
// application ends where the answer would reach the page, so its windows end showing the page as
// it was just before.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "chess_vevuru_lib/run.hpp"
#include "config/shell_configuration.hpp"
#include "platform/app/embedded_asset_table.hpp"
#include "platform/app/exit_code.hpp"

namespace {

namespace platform = vevuru::platform;

constexpr const char* kNote = "plugin:probe|note";
constexpr std::chrono::milliseconds kStall = std::chrono::minutes(1);

class NoteComponent final : public platform::Component {
 public:
  NoteComponent() : Component("probe") {
    define("note", [](platform::CommandCall& call) {
      const auto text = call.args().find("text");
      if (text == call.args().end() || !text->is_string()) return call.reject("no text to note");
      std::fprintf(stderr, "page: %s\n", text->get_ref<const std::string&>().c_str());
      call.resolve();
    });
  }
};

platform::ApplicationContext probeContext() {
  auto context = vevuru::config::buildApplicationContext(platform::embeddedAssets());
  context.pageWaits = {.downloadEvents = kStall, .lastFrame = kStall};
  const char* file = std::getenv("VEVURU_E2E_UPDATER_SETTINGS");
  std::ifstream in(file == nullptr ? "" : file);
  context.config.plugins["updater"] = nlohmann::json::parse(in, nullptr, false);
  auto allowlist = context.authority->allowlist();
  allowlist.allowed[kNote] = {platform::CommandGrant::local({"main"})};
  context.authority = std::make_unique<platform::CommandAuthority>(context.authority->catalogue(),
                                                                   std::move(allowlist));
  return context;
}

// The toolkit's runtime, which ends the application in place of handing a page the answer of
// its download command: the end has each window paint its page as it is then.
class EndAtDownloadAnswer final : public platform::Runtime {
 public:
  explicit EndAtDownloadAnswer(std::unique_ptr<platform::Runtime> toolkit)
      : toolkit_(std::move(toolkit)) {}

  int run(platform::LoopEvents events) override { return toolkit_->run(std::move(events)); }
  bool post(platform::Task task) override { return toolkit_->post(std::move(task)); }
  void exit(int code) override { toolkit_->exit(code); }
  std::string_view bridgeTransport() const override { return toolkit_->bridgeTransport(); }

  void openWindow(const platform::WindowSettings& settings, const platform::WindowIcon& icon,
                  platform::WebViewSetup webView) override {
    webView.receive = [this,
                       receive = std::move(webView.receive)](platform::IncomingMessage message) {
      const auto parsed = nlohmann::json::parse(message.json, nullptr, false);
      if (parsed.is_object() && parsed.value("cmd", "") == kDownload) {
        // Never called, and kept until the process is gone, so that the page's call stays open.
        unanswered_.push_back(std::move(message.reply));
        message.reply = [this](const platform::Reply&) { toolkit_->exit(platform::kExitSuccess); };
      }
      receive(std::move(message));
    };
    toolkit_->openWindow(settings, icon, std::move(webView));
  }

 private:
  static constexpr const char* kDownload = "plugin:updater|download_and_install";
  std::unique_ptr<platform::Runtime> toolkit_;
  std::vector<platform::ReplySink> unanswered_;
};

}  // namespace

int main() {
  // Registered first, so it runs last: after everything else the end does.
  if (std::getenv("VEVURU_E2E_STOP_AT_END") != nullptr) std::atexit([] { std::raise(SIGSTOP); });
  vevuru::chess_vevuru_lib::RuntimeWrap wrap;
  if (std::getenv("VEVURU_E2E_END_AT_DOWNLOAD_ANSWER") != nullptr) {
    wrap = [](std::unique_ptr<platform::Runtime> toolkit) -> std::unique_ptr<platform::Runtime> {
      return std::make_unique<EndAtDownloadAnswer>(std::move(toolkit));
    };
  }
  vevuru::chess_vevuru_lib::runBuildingContext(&probeContext, {std::make_shared<NoteComponent>()},
                                               wrap);
}
