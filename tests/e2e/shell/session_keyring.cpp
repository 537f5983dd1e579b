/*
 * Lets tests read and clear the refresh token kept in the Secret Service, and starts an unlocked
 * keyring daemon for the current D-Bus session. Both token functions find the one item by the same
 * schema and its single "key" attribute. SessionKeyring's constructor starts the daemon and copies
 * the variables it prints into this process's environment; its destructor removes the daemon's
 * folder.
 */
#include "session_keyring.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace vevuru::e2e::shell {

const SecretSchema* sessionSchema() {
  // Built once on first call; the zero-initialised entries after attributes[0] end the attribute
  // list.
  static const SecretSchema schema = [] {
    SecretSchema built{};
    built.name = "com.diduvirazir.app.Session";
    built.attributes[0] = {"key", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return built;
  }();
  return &schema;
}

std::optional<std::string> storedRefreshToken() {
  GError* error = nullptr;
  gchar* token = secret_password_lookup_sync(sessionSchema(), nullptr, &error, "key",
                                             "diduvirazir.refresh", nullptr);
  // A read error records a test failure but returns nullopt just as a missing item does.
  if (error != nullptr) {
    ADD_FAILURE() << "the keyring could not be read: " << error->message;
    g_error_free(error);
    return std::nullopt;
  }
  if (token == nullptr) return std::nullopt;
  std::string value(token);
  // The token is copied into the std::string before the libsecret string is freed.
  secret_password_free(token);
  return value;
}

void clearRefreshToken() {
  secret_password_clear_sync(sessionSchema(), nullptr, nullptr, "key", "diduvirazir.refresh",
                             nullptr);
}

namespace {

void startUnlockedKeyring(const std::filesystem::path& home) {
  ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr)
      << "run this test inside dbus-run-session";
  std::filesystem::create_directories(home);
  const std::string command = "cd '" + home.string() + "' && HOME='" + home.string() +
                              "' XDG_DATA_HOME='" + home.string() +
                              "' sh -c \"printf %s test-keyring-password | "
                              "gnome-keyring-daemon --unlock --components=secrets\"";
  FILE* out = popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  char line[512];
  // Each printed line NAME=value is split at its first '=', so "A=b=c" sets A to "b=c"; lines
  // without '=' are skipped.
  while (std::fgets(line, sizeof line, out) != nullptr) {
    std::string assignment(line);
    while (!assignment.empty() && assignment.back() == '\n') assignment.pop_back();
    const auto equals = assignment.find('=');
    if (equals != std::string::npos)
      setenv(assignment.substr(0, equals).c_str(), assignment.substr(equals + 1).c_str(), 1);
  }
  ASSERT_EQ(pclose(out), 0) << "gnome-keyring-daemon did not start";
}

}  // namespace

// The process id keeps parallel test processes out of each other's folders.
SessionKeyring::SessionKeyring()
    : home_(std::filesystem::temp_directory_path() /
            ("vevuru-keyring-" + std::to_string(getpid()))) {
  startUnlockedKeyring(home_);
}

SessionKeyring::~SessionKeyring() {
  std::error_code ignored;
  std::filesystem::remove_all(home_, ignored);
}

}  // namespace vevuru::e2e::shell
