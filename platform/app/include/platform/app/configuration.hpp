#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/app/asset_table.hpp"
#include "platform/app/command_authority.hpp"
#include "platform/app/semantic_version.hpp"

namespace vevuru::platform {

// One window of the configuration. Sizes are logical pixels; the inner (content) size is meant.
struct WindowSettings {
  std::string label = "main";
  bool create = true;
  std::string url = "index.html";  // start page on the private origin
  std::string title;
  int width = 800;
  int height = 600;
  std::optional<int> minWidth;
  std::optional<int> minHeight;
  bool resizable = true;
  bool decorations = true;
  bool visible = true;
  // When false, files dragged in from the desktop are refused, so that only the page's own
  // drag-and-drop reaches it; when true, the web view takes dropped files as it does by default.
  bool dragDropEnabled = true;
  // When true, the web view keeps nothing (local storage included) between runs.
  bool incognito = false;
};

struct SecuritySettings {
  // The content security policy of every HTML answer, completed per page when served.
  std::optional<std::string> csp;
};

struct ShellConfiguration {
  std::string productName;
  std::string version;
  std::string identifier;  // also names the web view's data folder: never change it
  std::vector<WindowSettings> windows;
  SecuritySettings security;
  // Settings of components by component name, read when the component is registered.
  std::map<std::string, nlohmann::json> plugins;
};

struct PackageIdentity {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string moduleName;
};

// An image as rows from top to bottom, four bytes per pixel: red, green, blue, alpha (straight).
struct WindowIcon {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// How long the shell waits at most for its page where a page that is gone or stuck must not hold
// it back. The page answers once it has rendered, which a busy machine delays by seconds; a test's
// shell waits as long as only a stall lasts.
struct PageWaits {
  // For the page's word that it has the events of a download: before the download's answer,
  // and before the end of the process after an install.
  std::chrono::milliseconds downloadEvents{5000};
  // For each window's last frame, before the event loop ends.
  std::chrono::milliseconds lastFrame{3000};
};

// Everything the application is built from; assembled once at start-up and never changed.
struct ApplicationContext {
  ShellConfiguration config;
  PageWaits pageWaits;
  PackageIdentity package;
  WindowIcon defaultWindowIcon;
  // The permission catalogue and the command allowlist, behind the bridge's authority.
  std::unique_ptr<const CommandAuthority> authority;
  std::unique_ptr<const AssetTable> assets;
};

}  // namespace vevuru::platform
