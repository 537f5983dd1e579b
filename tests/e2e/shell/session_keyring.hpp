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

// Starts the keyring of this D-Bus session (the test must run inside dbus-run-session), unlocked by
// a test password, with its files under the given folder, and takes the variables it prints.
void startUnlockedKeyring(const std::filesystem::path& home);

}  // namespace vevuru::e2e::shell
