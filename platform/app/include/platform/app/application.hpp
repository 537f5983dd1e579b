#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/app/asset_server.hpp"
#include "platform/app/channel_component.hpp"
#include "platform/app/command_bridge.hpp"
#include "platform/app/component_registry.hpp"
#include "platform/app/configuration.hpp"
#include "platform/app/process_image.hpp"
#include "platform/app/resource_table.hpp"
#include "platform/app/runtime.hpp"
#include "platform/app/web_process_ends.hpp"
#include "platform/app/worker_pool.hpp"

namespace vevuru::platform {

class Application;

struct RunEvent {
  enum class Kind {
    Ready,          // the windows of the configuration are open and the setup step has run
    ExitRequested,  // the loop is about to end; code is empty when the last window closed
    Exit,           // the loop has ended; the process ends next
  };
  Kind kind;
  std::optional<int> code;
};
using RunEventCallback = std::function<void(const RunEvent&)>;

// The application's own work once the event loop is ready. Throwing fails the start.
using SetupStep = std::function<void(Application&)>;

// The running application: the context, the components, the windows and the event loop.
class Application {
 public:
  Application(ApplicationContext context, std::vector<std::shared_ptr<Component>> builderComponents,
              SetupStep setup, std::unique_ptr<Runtime> runtime);
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Runs the event loop on the main thread and ends the process with the loop's exit code.
  [[noreturn]] void run(RunEventCallback onEvent);

  const ApplicationContext& context() const { return context_; }
  Runtime& runtime() { return *runtime_; }
  const ComponentRegistry& components() const { return registry_; }
  ResourceTable& resources() { return resources_; }
  const std::shared_ptr<ChannelComponent>& channels() const { return channels_; }
  // Where asynchronous commands run.
  WorkerPool& workers() { return workers_; }

  // Initialises the component and adds it to the registry (replacing one of the same name).
  void registerComponent(std::shared_ptr<Component> component);

  // Any thread: ends the application with the code.
  void exit(int code);
  // Any thread: ends the application and starts the same program again with the same arguments.
  void restart();

 private:
  void onReady();
  void openWindow(const WindowSettings& settings);
  void requestExit(std::optional<int> code, int loopCode);
  void emit(const RunEvent& event) const;
  [[noreturn]] void finish(int code);

  ApplicationContext context_;
  std::unique_ptr<Runtime> runtime_;
  ComponentRegistry registry_;
  std::shared_ptr<ChannelComponent> channels_;
  ResourceTable resources_;
  ProcessImage image_;
  AssetServer assetServer_;
  CommandBridge bridge_;
  SetupStep setup_;
  RunEventCallback onEvent_;
  std::set<std::string> windowLabels_;
  WebProcessEnds webProcessEnds_;
  std::atomic<bool> restartRequested_ = false;
  WorkerPool workers_;  // last: its tasks use everything above until they have ended
};

// Collects the application's components and setup step, then builds it.
class ApplicationBuilder {
 public:
  // Components are registered in this order, before the core components are.
  ApplicationBuilder& component(std::shared_ptr<Component> component);
  // Replaces the default setup step, which does nothing.
  ApplicationBuilder& setup(SetupStep step);
  // Builds the application on the toolkit's runtime that the program links and passes in;
  // throws when the application cannot be built.
  std::unique_ptr<Application> build(ApplicationContext context, std::unique_ptr<Runtime> runtime);

 private:
  std::vector<std::shared_ptr<Component>> components_;
  SetupStep setup_ = [](Application&) {};
};

}  // namespace vevuru::platform
