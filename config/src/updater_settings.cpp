/*
 * Builds the update component's JSON settings from build macros: the endpoint as a one-element
 * list, the public key, and passive install mode under "windows".
 */
#include "config/shell_configuration.hpp"

#if !defined(VEVURU_UPDATER_ENDPOINT) || !defined(VEVURU_UPDATER_PUBKEY) || \
    !defined(VEVURU_UPDATER_TEST_CA)
#error "the update settings are build settings (VEVURU_UPDATER_ENDPOINT, _PUBKEY, _TEST_CA)"
#endif

namespace vevuru::config {

nlohmann::json updaterSettings() {
  nlohmann::json settings = {
      {"endpoints", {VEVURU_UPDATER_ENDPOINT}},
      {"pubkey", VEVURU_UPDATER_PUBKEY},
      {"windows", {{"installMode", "passive"}}},
  };
  // When the test-CA macro is empty, the key is left out entirely instead of being stored empty.
  if (const std::string_view testCa = VEVURU_UPDATER_TEST_CA; !testCa.empty())
    settings["testCertificateAuthority"] = testCa;
  return settings;
}

}  // namespace vevuru::config
