/*
 * Finds the per-user data folder. XDG_DATA_HOME is used when it is absolute; otherwise the folder
 * is "<home>/.local/share", with home taken from HOME or, when that is unset or empty, from the
 * password database. For example, HOME=/home/u, no XDG_DATA_HOME and identifier "x" give
 * /home/u/.local/share/x, which is created.
 */
#include "platform/app/data_folder.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace vevuru::platform {

namespace {

std::filesystem::path homeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr)
    return entry->pw_dir;
  throw std::runtime_error("no home folder for the web view's data");
}

}  // namespace

std::filesystem::path userDataHome() {
  // Relative values are invalid and ignored, as the XDG base directory rules say.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') return xdg;
  return homeFolder() / ".local" / "share";
}

std::filesystem::path webViewDataFolder(std::string_view identifier) {
  const auto folder = userDataHome() / identifier;
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace vevuru::platform
