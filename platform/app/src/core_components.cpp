/*
 * Builds the eight components registered as core. "app" answers name, version and identifier from
 * the application's context, and "resources" closes a resource by the id in its "rid" argument.
 * The other six define no commands, so any command sent to them is unknown.
 */
#include "platform/app/core_components.hpp"

#include "platform/app/application.hpp"

namespace vevuru::platform {

namespace {

// Facts about the application itself.
class AppComponent final : public Component {
 public:
  AppComponent() : Component("app") {
    define("name", [](CommandCall& call) { call.resolve(call.app().context().package.name); });
    define("version", [](CommandCall& call) {
      call.resolve(call.app().context().package.version.toString());
    });
    define("identifier",
           [](CommandCall& call) { call.resolve(call.app().context().config.identifier); });
  }
};

// Releases shell-side objects that the page holds by id.
class ResourcesComponent final : public Component {
 public:
  ResourcesComponent() : Component("resources") {
    define("close", [](CommandCall& call) {
      // A call without "rid" reads as JSON null, which readResourceId refuses, so the call is
      // rejected with a message naming null instead of throwing.
      const auto& rid = call.args().contains("rid") ? call.args()["rid"] : nlohmann::json();
      const auto id = readResourceId(rid);
      // A well-formed id that is not, or no longer, in the table is rejected too, so closing an id
      // twice fails the second time.
      if (!id || !call.app().resources().close(*id)) {
        call.reject("resource id " + rid.dump() + " is invalid");
        return;
      }
      call.resolve();
    });
  }
};

// A core component whose commands this platform does not carry yet; the page uses none.
class ReservedComponent final : public Component {
 public:
  using Component::Component;
};

}  // namespace

std::vector<std::shared_ptr<Component>> coreComponents() {
  return {
      std::make_shared<ReservedComponent>("path"),
      std::make_shared<ReservedComponent>("event"),
      std::make_shared<ReservedComponent>("window"),
      std::make_shared<ReservedComponent>("webview"),
      std::make_shared<AppComponent>(),
      std::make_shared<ResourcesComponent>(),
      std::make_shared<ReservedComponent>("image"),
      std::make_shared<ReservedComponent>("menu"),
  };
}

}  // namespace vevuru::platform
