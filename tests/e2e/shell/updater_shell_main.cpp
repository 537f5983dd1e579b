// The product's shell serving the updater probe page, with the update section that the test
// wrote into the file named by VEVURU_E2E_UPDATER_SETTINGS in place of the compiled-in one: its
// endpoint is the test's server on 127.0.0.1 and its key was made for the test run.

#include <cstdlib>
#include <fstream>

#include "chess_vevuru_lib/run.hpp"
#include "config/ShellConfiguration.hpp"
#include "platform/app/EmbeddedAssetTable.hpp"

int main() {
  vevuru::chess_vevuru_lib::runBuildingContext([] {
    auto context = vevuru::config::buildApplicationContext(vevuru::platform::embeddedAssets());
    const char* file = std::getenv("VEVURU_E2E_UPDATER_SETTINGS");
    std::ifstream in(file == nullptr ? "" : file);
    context.config.plugins["updater"] = nlohmann::json::parse(in, nullptr, false);
    return context;
  });
}
