#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vevuru::platform::updater {

enum class InstallMode { Passive, Quiet, BasicUi };

// The "updater" section of the configuration.
struct UpdateSettings {
  std::vector<std::string> endpoints;
  std::string pubkey;  // base64 of the text of a minisign public-key file
  InstallMode installMode = InstallMode::Passive;
  // One CA file trusted besides the system's store; only builds that allow a test CA take it.
  std::optional<std::filesystem::path> testCertificateAuthority;

  // Throws std::invalid_argument when the section cannot be read as update settings or an
  // endpoint does not use HTTPS.
  static UpdateSettings read(const nlohmann::json& section);
};

inline constexpr std::string_view kInsecureEndpointMessage =
    "The configured updater endpoint must use a secure protocol like `https`.";

// The key under which a build that allows one names its test CA file.
inline constexpr std::string_view kTestCertificateAuthorityKey = "testCertificateAuthority";

// Whether this build of the component takes a test CA file (never a release build).
bool testCertificateAuthorityAllowed();

}  // namespace vevuru::platform::updater
