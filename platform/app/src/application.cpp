/*
 * Wires the components, the asset server, the command bridge and the runtime into one application
 * and drives its life. run() starts the loop, whose ready event opens the configured windows, runs
 * the setup step once and then emits Ready. Exit requests, from code or from the last window
 * closing, go through requestExit, which emits ExitRequested before stopping the loop. finish()
 * then clears resources, emits Exit, relaunches the program when a restart was asked for and ends
 * the process. A handler exception that escapes the loop ends the process with the failure code.
 */
#include "platform/app/application.hpp"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "platform/app/bridge_script.hpp"
#include "platform/app/core_components.hpp"
#include "platform/app/data_folder.hpp"
#include "platform/app/exit_code.hpp"
#include "platform/app/private_origin.hpp"

namespace vevuru::platform {

Application::Application(ApplicationContext context,
                         std::vector<std::shared_ptr<Component>> builderComponents, SetupStep setup,
                         std::unique_ptr<Runtime> runtime)
    : context_(std::move(context)),
      runtime_(std::move(runtime)),
      channels_(std::make_shared<ChannelComponent>()),
      image_(ProcessImage::current()),
      assetServer_(*context_.assets, context_.config.security),
      bridge_(*this),
      setup_(std::move(setup)) {
  // The builder's components come first in the registry but are initialised last, once the
  // core components they may rely on are in place.
  for (const auto& component : builderComponents) registry_.add(component);
  for (auto& component : coreComponents()) registerComponent(std::move(component));
  registerComponent(channels_);
  for (const auto& component : builderComponents) component->initialise(*this);
}

void Application::registerComponent(std::shared_ptr<Component> component) {
  component->initialise(*this);
  registry_.add(std::move(component));
}

void Application::run(RunEventCallback onEvent) {
  onEvent_ = std::move(onEvent);
  int code = kExitSuccess;
  try {
    code = runtime_->run({
        .ready = [this] { onReady(); },
        .lastWindowClosed = [this] { requestExit(std::nullopt, kExitSuccess); },
    });
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "vevuru: the event loop stopped: %s\n", failure.what());
    // std::exit here skips finish(), so after a loop failure resources are not cleared, no Exit
    // event is emitted and no restart happens.
    std::exit(kExitFailure);
  } catch (...) {
    std::fprintf(stderr,
                 "vevuru: the event loop stopped: a handler threw a non-standard exception\n");
    std::exit(kExitFailure);
  }
  finish(code);
}

void Application::onReady() {
  for (const auto& window : context_.config.windows) {
    if (!window.create) continue;
    try {
      openWindow(window);
    } catch (const std::exception& failure) {
      throw std::runtime_error("opening the window \"" + window.label +
                               "\" failed: " + failure.what());
    }
  }
  try {
    auto step = std::exchange(setup_, nullptr);  // held only until it runs, so it runs once
    if (step) step(*this);
  } catch (const std::exception& failure) {
    throw std::runtime_error(std::string("the setup step failed: ") + failure.what());
  }
  emit({RunEvent::Kind::Ready, std::nullopt});
}

void Application::openWindow(const WindowSettings& settings) {
  // Nothing here removes a label, so a second window with a label already used is refused even
  // after the first window has closed.
  if (!windowLabels_.insert(settings.label).second)
    throw std::runtime_error("a window with this label exists");
  WebViewSetup webView{
      .startAddress = std::string(kPrivateOrigin) + "/" + settings.url,
      .dataFolder = webViewDataFolder(context_.config.identifier),
      .bridgeScript = bridgeScript(runtime_->bridgeTransport()),
      .serve = [this](std::string_view address) { return assetServer_.serve(address); },
      .receive =
          [this, label = settings.label](IncomingMessage message) {
            // The label is set by the shell from the window that received the message, so the page
            // cannot choose it.
            message.windowLabel = label;
            bridge_.receive(std::move(message));
          },
      .pageCommitted = [this] { channels_->reset(); },
      // The window shows the shell's page and nothing else: a page of another origin could
      // frame it or lead the user on.
      .mayNavigate = [](std::string_view address) { return isOnPrivateOrigin(address); },
      .webProcessEnded =
          [this] {
            // The first two ends within a minute reload the page. The throw ends the loop, and
            // run() then prints it and exits with the failure code.
            if (!webProcessEnds_.mayReloadAfterEndAt(WebProcessEnds::Clock::now()))
              throw std::runtime_error("the web view's web process ended three times in a minute");
            std::fprintf(stderr,
                         "vevuru: the web view's web process ended; loading the page again\n");
          },
  };
  runtime_->openWindow(settings, context_.defaultWindowIcon, std::move(webView));
}

void Application::emit(const RunEvent& event) const {
  if (onEvent_) onEvent_(event);
}

void Application::exit(int code) {
  // The exit is posted rather than called, so it may come from any thread. The code serves both as
  // the ExitRequested code and as the loop's code.
  runtime_->post([this, code] { requestExit(code, code); });
}

void Application::restart() {
  restartRequested_ = true;
  // kRestartRequest becomes the loop's code. finish() sees restartRequested_, launches the
  // recorded image and maps that code to kExitSuccess.
  if (!runtime_->post([this] { requestExit(kRestartRequest, kRestartRequest); })) {
    finish(kExitSuccess);  // the loop is gone: clean up and relaunch at once
  }
}

// code is what event handlers see (nullopt when the last window closed); loopCode is what run()
// returns to finish().
void Application::requestExit(std::optional<int> code, int loopCode) {
  emit({RunEvent::Kind::ExitRequested, code});
  runtime_->exit(loopCode);
}

void Application::finish(int code) {
  resources_.clear();
  emit({RunEvent::Kind::Exit, code});
  if (restartRequested_) {
    try {
      launch(image_);
    } catch (const std::exception& failure) {
      // This instance ends all the same; the user starts the program again by hand.
      std::fprintf(stderr, "vevuru: restart failed: %s\n", failure.what());
    }
  }
  // Example: a restart makes run() return kRestartRequest, so the process exits with kExitSuccess,
  // while exit(3) ends it with 3.
  std::exit(code == kRestartRequest ? kExitSuccess : code);
}

ApplicationBuilder& ApplicationBuilder::component(std::shared_ptr<Component> component) {
  components_.push_back(std::move(component));
  return *this;
}

ApplicationBuilder& ApplicationBuilder::setup(SetupStep step) {
  setup_ = std::move(step);
  return *this;
}

std::unique_ptr<Application> ApplicationBuilder::build(ApplicationContext context,
                                                       std::unique_ptr<Runtime> runtime) {
  // Both pointers are dereferenced later without checks (the asset table while the application is
  // built, the authority on every command), so build refuses a context that lacks either.
  if (!context.assets) throw std::invalid_argument("the application context has no asset table");
  if (!context.authority)
    throw std::invalid_argument("the application context has no command authority");
  return std::make_unique<Application>(std::move(context), std::move(components_),
                                       std::move(setup_), std::move(runtime));
}

}  // namespace vevuru::platform
