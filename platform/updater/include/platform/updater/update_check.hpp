#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/app/semantic_version.hpp"
#include "platform/updater/date_time.hpp"
#include "platform/updater/https_client.hpp"
#include "platform/updater/update_settings.hpp"

namespace vevuru::platform::updater {

// What the component takes from the rest of the system.
struct UpdaterEnvironment {
  std::string appName;
  platform::SemanticVersion currentVersion;
  std::string target;                        // "<operating system>-<processor>"
  std::optional<std::string> installerKind;  // stamped at build time; none without the stamp
};

// The caller's optional request settings.
struct RequestOptions {
  std::map<std::string, std::string> headers;
  std::optional<std::chrono::milliseconds> timeout;
  std::optional<std::string> proxy;

  // Reads "headers", "timeout" (milliseconds) and "proxy" of a command's arguments; throws
  // std::invalid_argument when one has the wrong form.
  static RequestOptions read(const nlohmann::json& args);
};

struct CheckOptions {
  RequestOptions request;
  std::optional<std::string> target;  // replaces the environment's target in the platform keys
  bool allowDowngrades = false;       // offer any version other than the running one

  static CheckOptions read(const nlohmann::json& args);
};

// A newer release that a check found: what the shell keeps for the page to install.
struct Update {
  platform::SemanticVersion currentVersion;
  platform::SemanticVersion version;
  std::optional<DateTime> date;
  std::optional<std::string> body;
  std::string downloadUrl;
  std::string signature;
  nlohmann::json rawJson;

  // The check command's reply, under the resource id the update is kept as.
  nlohmann::json metadata(std::uint32_t rid) const;
};

// A failed check; the text is what the page shows.
struct CheckError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Asks the configured endpoints in turn for the feed. Nothing when there is no newer release.
std::optional<Update> checkForUpdate(const HttpsClient& client, const UpdateSettings& settings,
                                     const UpdaterEnvironment& environment,
                                     const CheckOptions& options);

}  // namespace vevuru::platform::updater
