// The application as built on the real runtime (this test runs on a virtual X display).

#include <gtest/gtest.h>

#include "platform/app/application.hpp"
#include "platform/app/embedded_asset_table.hpp"
#include "platform/gtk/gtk_runtime.hpp"
#include "platform/process/process_component.hpp"

namespace vevuru::platform {
namespace {

// Gives each build a fresh context. It holds its asset table and its authority through unique_ptr,
// so a context can only be moved into one application, never copied. The authority starts with an
// empty permission catalogue and an empty allowlist.
ApplicationContext fixtureContext() {
  ApplicationContext context;
  context.config.identifier = "com.example.fixture";
  context.assets = std::make_unique<EmbeddedAssetTable>(embeddedAssets());
  context.authority = std::make_unique<CommandAuthority>(PermissionCatalogue{}, CommandAllowlist{});
  return context;
}

// Remembers which components were registered when it was initialised.
class Observer final : public Component {
 public:
  // seen_ refers to the caller's vector, which must outlive the observer; initialise overwrites it
  // with the names registered at the moment of the call.
  Observer(std::string name, std::vector<std::string>& seen)
      : Component(std::move(name)), seen_(seen) {}
  void initialise(Application& app) override { seen_ = app.components().names(); }

 private:
  std::vector<std::string>& seen_;
};

// The builder's own component comes first, then the core components, then "__channel__" last. The
// observer saw that same full list, so initialise runs only after every component is registered.
// "tray" is not among them, so find gives nullptr.
TEST(Application, RegistersTheBuildersComponentsFirstAndInitialisesThemLast) {
  std::vector<std::string> seenByProcess;
  ApplicationBuilder builder;
  builder.component(std::make_shared<Observer>("process", seenByProcess));
  const auto app = builder.build(fixtureContext(), std::make_unique<gtk::GtkRuntime>());

  const std::vector<std::string> order{"process", "path",      "event", "window", "webview",
                                       "app",     "resources", "image", "menu",   "__channel__"};
  EXPECT_EQ(app->components().names(), order);
  EXPECT_EQ(seenByProcess, order);  // the core and the channel component were there already
  EXPECT_EQ(app->components().find("tray"), nullptr);
}

// A new name registered after build goes to the end. A name already present ("path") keeps its
// place in the order, while find returns the replacement.
TEST(Application, AppendsLaterComponentsAndReplacesOnesOfTheSameName) {
  ApplicationBuilder builder;
  builder.component(process::createProcessComponent());
  const auto app = builder.build(fixtureContext(), std::make_unique<gtk::GtkRuntime>());

  std::vector<std::string> ignored;
  app->registerComponent(std::make_shared<Observer>("updater", ignored));
  auto replacement = std::make_shared<Observer>("path", ignored);
  app->registerComponent(replacement);

  const std::vector<std::string> order{"process", "path",        "event",     "window",
                                       "webview", "app",         "resources", "image",
                                       "menu",    "__channel__", "updater"};
  EXPECT_EQ(app->components().names(), order);
  EXPECT_EQ(app->components().find("path"), replacement);
}

}  // namespace
}  // namespace vevuru::platform
