#include "config/shell_configuration.hpp"

#include "config/command_permissions.hpp"
#include "config/window_icon.hpp"

#ifndef VEVURU_ACCOUNT_CONNECT_SOURCE
#error "VEVURU_ACCOUNT_CONNECT_SOURCE admits the account service for connections (a build setting)"
#endif
#ifndef VEVURU_VERSION
#error "VEVURU_VERSION is the product's version, which the build takes from package.json"
#endif

namespace vevuru::config {

namespace {

constexpr const char* kProductName = "Vevuru Chess";
constexpr const char* kVersion = VEVURU_VERSION;
// Names the folder that keeps the page's local storage: changing it loses every user's data.
constexpr const char* kIdentifier = "com.diduvirazir.app";

}  // namespace

platform::WindowSettings mainWindowSettings() {
  platform::WindowSettings window;  // the framework's defaults, then ours
  window.label = "main";
  window.url = "index.html";
  window.title = "Vevuru Chess";
  window.width = 1280;
  window.height = 820;
  window.minWidth = 1100;
  window.minHeight = 700;
  // Pieces are dragged on the page's board; files from the desktop are not taken.
  window.dragDropEnabled = false;
  return window;
}

platform::SecuritySettings securitySettings() {
  // Scripts only from the page's own origin (WebAssembly may be compiled, script text may not
  // be evaluated); network requests only to the origin and to the account service.
  return {.csp =
              "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; "
              "style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
              "font-src 'self' data:; connect-src 'self' " VEVURU_ACCOUNT_CONNECT_SOURCE};
}

platform::ShellConfiguration shellConfiguration() {
  return {
      .productName = kProductName,
      .version = kVersion,
      .identifier = kIdentifier,
      .windows = {mainWindowSettings()},
      .security = securitySettings(),
      .plugins = {{"updater", updaterSettings()}},
  };
}

platform::PackageIdentity packageIdentity() {
  return {
      .name = kProductName,
      .version = platform::SemanticVersion::parse(kVersion),
      .authors = "",
      .description = "Vevuru Chess — a chess opening learning app",
      .moduleName = "chess_vevuru",
  };
}

platform::WindowIcon defaultWindowIcon() {
  const auto pixels = windowIconPixels();
  return {windowIconSize(), windowIconSize(), {pixels.begin(), pixels.end()}};
}

platform::ApplicationContext buildApplicationContext(const platform::EmbeddedAssetData& assets) {
  platform::ApplicationContext context;
  context.config = shellConfiguration();
  context.assets = std::make_unique<platform::EmbeddedAssetTable>(assets);
  context.package = packageIdentity();
  context.authority =
      std::make_unique<platform::CommandAuthority>(permissionCatalogue(), commandAllowlist());
  context.defaultWindowIcon = defaultWindowIcon();
  return context;
}

}  // namespace vevuru::config
