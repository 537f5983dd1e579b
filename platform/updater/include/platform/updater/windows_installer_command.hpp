#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/updater/update_settings.hpp"

namespace vevuru::platform::updater {

// A program to start and its command line after the program's name.
struct WindowsCommand {
  std::string program;
  std::string arguments;
  bool operator==(const WindowsCommand&) const = default;
};

// One argument as the Windows C runtime splits a command line: quoted when empty or holding a
// blank, tab, new line or quote; quotes escaped with a backslash and the backslashes before a
// quote (or the closing one) doubled.
std::string quoteWindowsArgument(std::string_view argument);

// The NSIS installer's arguments, unquoted: the mode's ones, "/UPDATE", "/ARGS", then the
// application's own arguments.
std::vector<std::string> nsisArguments(InstallMode mode,
                                       const std::vector<std::string>& appArguments);

WindowsCommand nsisCommand(const std::string& installer, InstallMode mode,
                           const std::vector<std::string>& appArguments);

// msiexec (from SYSTEMROOT when set) installing the package and relaunching the application
// with its arguments.
WindowsCommand msiCommand(const std::string& package, InstallMode mode,
                          const std::vector<std::string>& appArguments,
                          const std::optional<std::string>& systemRoot);

}  // namespace vevuru::platform::updater
