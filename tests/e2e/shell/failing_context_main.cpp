// The product's shell whose context cannot be built: its version text does not parse, as a
// damaged built-in value would not. The end-to-end tests start it to see start-up fail.

#include "chess_vevuru_lib/run.hpp"
#include "config/EmbeddedAssets.hpp"
#include "config/ShellConfiguration.hpp"

int main() {
  vevuru::chess_vevuru_lib::runBuildingContext([] {
    auto context = vevuru::config::buildApplicationContext(vevuru::config::embeddedAssets());
    context.package.version = vevuru::platform::SemanticVersion::parse("0.2");
    return context;
  });
}
