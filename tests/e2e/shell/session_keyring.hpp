#pragma once

#include <libsecret/secret.h>

#include <filesystem>
#include <optional>
#include <string>

namespace vevuru::e2e::shell {

// Where other programs of this user find the trainer's refresh token: one item of this schema,
// told apart by its one attribute.
const SecretSchema* sessionSchema();

// The refresh token the trainer keeps in the Secret Service, if any.
std::optional<std::string> storedRefreshToken();

void clearRefreshToken();

// The keyring of this D-Bus session (the test must run inside dbus-run-session), started unlocked
// by a test password, with the variables it prints taken into the environment. Its files are in a
// folder of their own, removed with this object; the daemon itself ends with the session.
class SessionKeyring {
 public:
  SessionKeyring();
  ~SessionKeyring();
  SessionKeyring(const SessionKeyring&) = delete;
  SessionKeyring& operator=(const SessionKeyring&) = delete;

 private:
  std::filesystem::path home_;
};

}  // namespace vevuru::e2e::shell
