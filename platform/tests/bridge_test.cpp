// The command bridge between a real page and components, in a real application: this test
// starts itself again as that application (--bridge-app) and reads the page's verdict from the
// exit code (see bridge-page/assets/bridge.js): 7 when the page saw everything behave.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/app/application.hpp"
#include "platform/app/channel_component.hpp"
#include "platform/app/embedded_asset_table.hpp"
#include "platform/gtk/gtk_runtime.hpp"
#include "platform/process/process_component.hpp"

extern char** environ;

namespace vevuru::platform {
namespace {

// Commands that answer from other threads, stream on a channel (answering once the page has
// every message) and fail.
class ProbeComponent final : public Component {
 public:
  ProbeComponent() : Component("probe") {
    define("stream", [](CommandCall& call) {
      const Channel channel = call.channel("onEvent");
      const int count = call.args().value("count", 0);
      std::thread([channel, count, hub = call.app().channels(), responder = call.responder()] {
        for (int n = 0; n < count; ++n) channel.send({{"n", n}});
        channel.close();
        responder.resolve(hub->waitUntilReceived(std::chrono::seconds(30))
                              ? "streamed and received"
                              : "streamed, but the page did not say that it has the messages");
      }).detach();
    });
    define("later", [](CommandCall& call) {
      std::thread([responder = call.responder()] {
        responder.resolve({{"from", "worker"}});
      }).detach();
    });
    define("fail", [](CommandCall& call) { call.reject("it failed"); });
    define("drop", [](CommandCall&) {});  // lets go of its answer without giving one
  }
};

// How the application that the page talks to is set up for one test.
enum class Mode { Working, HandlerThrows, HandlerThrowsNonStandard, SetupFails };

class LateComponent final : public Component {
 public:
  explicit LateComponent(Mode mode) : Component("late") {
    define("ping", [mode](CommandCall& call) {
      if (mode == Mode::HandlerThrows) throw std::runtime_error("a defect inside a command");
      if (mode == Mode::HandlerThrowsNonStandard) throw 42;
      call.resolve("pong");
    });
  }
};

[[noreturn]] void runBridgeApp(Mode mode) {
  ApplicationContext context;
  context.config.identifier = "com.example.bridge";
  WindowSettings window;
  window.title = "Bridge probe";
  context.config.windows = {window};
  context.assets = std::make_unique<EmbeddedAssetTable>(embeddedAssets());
  // Grants what the page calls, "plugin:absent|x" included, to reach each failure of the bridge.
  CommandAllowlist allowlist;
  for (const auto* command : {"plugin:late|ping", "plugin:probe|stream", "plugin:probe|later",
                              "plugin:probe|fail", "plugin:probe|drop", "plugin:probe|nope",
                              "plugin:absent|x", "plugin:app|identifier", "plugin:process|exit"}) {
    allowlist.allowed[command] = {CommandGrant::local({"main"})};
  }
  context.authority = std::make_unique<CommandAuthority>(PermissionCatalogue{}, allowlist);
  ApplicationBuilder builder;
  builder.component(process::createProcessComponent());
  builder.component(std::make_shared<ProbeComponent>());
  builder.setup([mode](Application& app) {
    if (mode == Mode::SetupFails)
      throw std::runtime_error("the component's settings are unreadable");
    app.registerComponent(std::make_shared<LateComponent>(mode));
  });
  builder.build(std::move(context), std::make_unique<gtk::GtkRuntime>())->run([](const RunEvent&) {
  });
}

// Runs this executable as the application in the given mode; its exit code.
int exitCodeOfBridgeApp(Mode mode) {
  const auto home =
      std::filesystem::temp_directory_path() / ("vevuru-bridge-" + std::to_string(getpid()));
  const std::string data = "XDG_DATA_HOME=" + home.string();
  std::vector<char*> env{const_cast<char*>(data.c_str())};
  for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
  env.push_back(nullptr);
  const std::string self = std::filesystem::read_symlink("/proc/self/exe");
  std::string modeArgument = std::to_string(static_cast<int>(mode));
  char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>("--bridge-app"),
                  modeArgument.data(), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, env.data()) != 0) return -1;

  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CommandBridge, CarriesCommandsRepliesAndChannelMessages) {
  EXPECT_EQ(exitCodeOfBridgeApp(Mode::Working), 7)
      << "3: the page saw a fault; 101: the application failed; -1: it did not end";
}

TEST(CommandBridge, AFailureInsideAHandlerEndsTheApplicationWith101) {
  EXPECT_EQ(exitCodeOfBridgeApp(Mode::HandlerThrows), 101);
  EXPECT_EQ(exitCodeOfBridgeApp(Mode::HandlerThrowsNonStandard), 101) << "not a std::exception";
}

TEST(CommandBridge, AFailingSetupStepEndsTheApplicationWith101) {
  EXPECT_EQ(exitCodeOfBridgeApp(Mode::SetupFails), 101);
}

}  // namespace
}  // namespace vevuru::platform

int main(int argc, char** argv) {
  if (argc > 2 && std::string(argv[1]) == "--bridge-app")
    vevuru::platform::runBridgeApp(static_cast<vevuru::platform::Mode>(std::stoi(argv[2])));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
