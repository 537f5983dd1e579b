/*
 * Reads the updater section of the configuration into UpdateSettings, throwing
 * std::invalid_argument on any failure. Every endpoint must be an https URL and the public key is
 * required, while the Windows install mode is optional. A test certificate authority is accepted
 * only in builds that define VEVURU_UPDATER_ALLOW_TEST_CA.
 */
#include "platform/updater/update_settings.hpp"

#include <stdexcept>

#include "platform/updater/url.hpp"

namespace vevuru::platform::updater {

namespace {

[[noreturn]] void unreadable(const std::string& why) {
  throw std::invalid_argument("the updater settings cannot be read: " + why);
}

const nlohmann::json* member(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  // Null members count as absent, so callers treat null like a missing key.
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

InstallMode readInstallMode(const nlohmann::json& text) {
  // A non-string value matches none of these texts and is reported by its JSON text.
  if (text == "passive") return InstallMode::Passive;
  if (text == "quiet") return InstallMode::Quiet;
  if (text == "basicUi") return InstallMode::BasicUi;
  unreadable("unknown `installMode` " + text.dump());
}

}  // namespace

bool testCertificateAuthorityAllowed() {
#ifdef VEVURU_UPDATER_ALLOW_TEST_CA
  return true;
#else
  return false;
#endif
}

UpdateSettings UpdateSettings::read(const nlohmann::json& section) {
  if (!section.is_object()) unreadable("expected an object, found " + section.dump());
  UpdateSettings settings;

  // Missing endpoints leave the list empty; checkForUpdate then fails on use rather than here.
  if (const auto* endpoints = member(section, "endpoints")) {
    if (!endpoints->is_array()) unreadable("`endpoints` must be a list of URLs");
    for (const auto& endpoint : *endpoints) {
      if (!endpoint.is_string()) unreadable("`endpoints` must be a list of URLs");
      const auto& text = endpoint.get_ref<const std::string&>();
      const auto url = Url::parse(text);
      if (!url) unreadable("invalid endpoint URL \"" + text + "\"");
      // An endpoint that is not https gets its own message, without the settings prefix.
      if (url->scheme != "https")
        throw std::invalid_argument(std::string(kInsecureEndpointMessage));
      settings.endpoints.push_back(text);
    }
  }

  const auto* pubkey = member(section, "pubkey");
  if (pubkey == nullptr || !pubkey->is_string()) unreadable("`pubkey` must be a text");
  settings.pubkey = pubkey->get<std::string>();

  if (const auto* windows = member(section, "windows")) {
    if (!windows->is_object()) unreadable("`windows` must be an object");
    if (const auto* mode = member(*windows, "installMode"))
      settings.installMode = readInstallMode(*mode);
  }

  if (const auto* ca = member(section, std::string(kTestCertificateAuthorityKey).c_str())) {
    if (!testCertificateAuthorityAllowed()) unreadable("this build trusts no test CA");
    // An empty path is refused as well as a non-text value.
    if (!ca->is_string() || ca->get_ref<const std::string&>().empty())
      unreadable("the test CA must be a file path");
    settings.testCertificateAuthority = ca->get<std::string>();
  }
  return settings;
}

}  // namespace vevuru::platform::updater
