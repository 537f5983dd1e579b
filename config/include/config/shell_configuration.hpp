#pragma once

#include "platform/app/configuration.hpp"
#include "platform/app/embedded_asset_table.hpp"

namespace vevuru::config {

// The compiled-in configuration of Vevuru Chess.
platform::ShellConfiguration shellConfiguration();
platform::WindowSettings mainWindowSettings();
platform::SecuritySettings securitySettings();
// The update component's section: the feed endpoint, the public key and the install mode.
nlohmann::json updaterSettings();
platform::PackageIdentity packageIdentity();
platform::WindowIcon defaultWindowIcon();

// Assembles the whole context from compiled-in constants and the given asset table. Throws when
// a built-in value does not parse.
platform::ApplicationContext buildApplicationContext(const platform::EmbeddedAssetData& assets);

}  // namespace vevuru::config
