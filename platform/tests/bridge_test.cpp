// The command bridge between a real page and components, in a real application: this test
// starts itself again as that application (--bridge-app) and reads the page's verdict from the
// exit code (see bridge-page/assets/bridge.js).

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "config/EmbeddedAssets.hpp"
#include "platform/app/Application.hpp"
#include "platform/app/ChannelComponent.hpp"
#include "platform/process/ProcessComponent.hpp"

extern char** environ;

namespace vevuru::platform {
namespace {

// Commands that answer from other threads, stream on a channel and fail.
class ProbeComponent final : public Component {
 public:
  ProbeComponent() : Component("probe") {
    define("stream", [](CommandCall& call) {
      const Channel channel = call.channel("onEvent");
      const int count = call.args().value("count", 0);
      std::thread([channel, count, responder = call.responder()] {
        for (int n = 0; n < count; ++n) channel.send({{"n", n}});
        channel.close();
        responder.resolve("streamed");
      }).detach();
    });
    define("later", [](CommandCall& call) {
      std::thread([responder = call.responder()] { responder.resolve({{"from", "worker"}}); }).detach();
    });
    define("fail", [](CommandCall& call) { call.reject("it failed"); });
  }
};

class LateComponent final : public Component {
 public:
  LateComponent() : Component("late") {
    define("ping", [](CommandCall& call) { call.resolve("pong"); });
  }
};

[[noreturn]] void runBridgeApp() {
  ApplicationContext context;
  context.config.identifier = "com.example.bridge";
  WindowSettings window;
  window.title = "Bridge probe";
  context.config.windows = {window};
  context.assets = std::make_unique<EmbeddedAssetTable>(config::embeddedAssets());
  ApplicationBuilder builder;
  builder.component(process::createProcessComponent());
  builder.component(std::make_shared<ProbeComponent>());
  builder.setup([](Application& app) { app.registerComponent(std::make_shared<LateComponent>()); });
  builder.build(std::move(context))->run([](const RunEvent&) {});
}

TEST(CommandBridge, CarriesCommandsRepliesAndChannelMessages) {
  const auto home = std::filesystem::temp_directory_path() / ("vevuru-bridge-" + std::to_string(getpid()));
  const std::string data = "XDG_DATA_HOME=" + home.string();
  std::vector<char*> env{const_cast<char*>(data.c_str())};
  for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
  env.push_back(nullptr);
  const std::string self = std::filesystem::read_symlink("/proc/self/exe");
  char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>("--bridge-app"), nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, env.data()), 0);

  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      FAIL() << "the application did not end";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::filesystem::remove_all(home);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3: the page saw a fault; 101: the application failed";
}

}  // namespace
}  // namespace vevuru::platform

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--bridge-app") vevuru::platform::runBridgeApp();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
