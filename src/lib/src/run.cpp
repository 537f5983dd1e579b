/*
 * Puts the shell together and runs it. runBuildingContext lists the components and the setup step
 * on an ApplicationBuilder, builds the context on the context thread, creates a GTK runtime
 * (wrapped if a wrapper was given), builds the application and runs its event loop. run supplies a
 * build from the embedded assets. Each caught start-up failure prints one line to stderr and exits
 * with the platform's failure code.
 */
#include "chess_vevuru_lib/run.hpp"

#include <cstdio>
#include <cstdlib>

#include "chess_vevuru_lib/context_thread.hpp"
#include "chess_vevuru_lib/setup_updater.hpp"
#include "config/shell_configuration.hpp"
#include "platform/app/application.hpp"
#include "platform/app/embedded_asset_table.hpp"
#include "platform/app/exit_code.hpp"
#include "platform/gtk/gtk_runtime.hpp"
#include "platform/process/process_component.hpp"
#include "platform/secrets/secrets_component.hpp"

namespace vevuru::chess_vevuru_lib {

namespace {

// Used where the message needs a prefix naming the stage; it never returns, so callers need no
// value afterwards.
[[noreturn]] void stop(const char* what, const std::exception& failure) {
  std::fprintf(stderr, "vevuru: %s: %s\n", what, failure.what());
  std::exit(vevuru::platform::kExitFailure);
}

}  // namespace

void run() {
  const auto& assets = vevuru::platform::embeddedAssets();
  runBuildingContext([&] { return vevuru::config::buildApplicationContext(assets); });
}

void runBuildingContext(const ContextBuild& build, const ExtraComponents& extraComponents,
                        const RuntimeWrap& wrapRuntime) {
  namespace platform = vevuru::platform;

  // Every framework default, plus the process component, the Secret Service for the page's
  // sign-in, a test's own components, and the one setup step, which registers the update
  // component.
  platform::ApplicationBuilder builder;
  builder.component(platform::process::createProcessComponent())
      .component(platform::secrets::createSecretsComponent())
      .setup(setup_updater);
  for (const auto& component : extraComponents) builder.component(component);

  platform::ApplicationContext context;
  try {
    // Both caught failures exit here rather than fall through with a default-constructed context.
    context = buildOnContextThread(build);
  } catch (const ContextThreadStartError& failure) {
    stop("start-up failed", failure);
  } catch (const ContextBuildError& failure) {
    std::fprintf(stderr, "vevuru: %s\n", failure.what());
    std::exit(platform::kExitFailure);
  }

  std::unique_ptr<platform::Application> app;
  try {
    std::unique_ptr<platform::Runtime> runtime =
        std::make_unique<platform::gtk::GtkRuntime>(context.pageWaits.lastFrame);
    if (wrapRuntime) runtime = wrapRuntime(std::move(runtime));
    app = builder.build(std::move(context), std::move(runtime));
  } catch (const std::exception& failure) {
    stop("building the application failed", failure);
  }
  app->run([](const platform::RunEvent&) {});
}

}  // namespace vevuru::chess_vevuru_lib
