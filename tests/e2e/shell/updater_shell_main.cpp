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
// end left on screen, for the test to read, until the test lets it go on (SIGCONT).

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "chess_vevuru_lib/run.hpp"
#include "config/shell_configuration.hpp"
#include "platform/app/embedded_asset_table.hpp"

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

}  // namespace

int main() {
  // Registered first, so it runs last: after everything else the end does.
  if (std::getenv("VEVURU_E2E_STOP_AT_END") != nullptr) std::atexit([] { std::raise(SIGSTOP); });
  vevuru::chess_vevuru_lib::runBuildingContext(&probeContext, {std::make_shared<NoteComponent>()});
}
