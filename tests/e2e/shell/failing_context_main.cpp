// The product's shell whose context cannot be built because one built-in value is damaged: the
// version text (argument "version") or a window pattern of the command allowlist (argument
// "window-pattern"). The end-to-end tests start it to see start-up fail.

#include <string_view>

#include "chess_vevuru_lib/run.hpp"
#include "config/command_permissions.hpp"
#include "config/shell_configuration.hpp"
#include "platform/app/embedded_asset_table.hpp"

int main(int argc, char** argv) {
  const std::string_view damaged = argc > 1 ? argv[1] : "version";
  vevuru::chess_vevuru_lib::runBuildingContext([damaged] {
    namespace platform = vevuru::platform;
    auto context = vevuru::config::buildApplicationContext(platform::embeddedAssets());
    if (damaged == "window-pattern") {
      auto allowlist = vevuru::config::commandAllowlist();
      allowlist.allowed["plugin:app|version"] = {platform::CommandGrant::local({"[main"})};
      context.authority = std::make_unique<platform::CommandAuthority>(
          vevuru::config::permissionCatalogue(), std::move(allowlist));
    } else {
      context.package.version = platform::SemanticVersion::parse("0.2");
    }
    return context;
  });
}
