/*
 * Builds Windows installer command lines. nsisCommand and msiCommand each return a program and a
 * single argument string. Each argument passes through quoteWindowsArgument, which adds quotes and
 * backslashes so that the usual Windows command-line splitting gives the argument back unchanged.
 * For MSI, the app's arguments sit inside the LAUNCHAPPARGS property value, so their quotes are
 * doubled once more. The install mode chooses the installer's UI switches.
 */
#include "platform/updater/windows_installer_command.hpp"

namespace vevuru::platform::updater {

namespace {

std::vector<std::string> nsisModeArguments(InstallMode mode) {
  switch (mode) {
    case InstallMode::Passive:
      return {"/P", "/R"};
    case InstallMode::Quiet:
      return {"/S", "/R"};
    case InstallMode::BasicUi:
      return {};
  }
  // Reached only for a value outside the three enumerators, in which case no mode switches are
  // added.
  return {};
}

std::string msiModeArgument(InstallMode mode) {
  switch (mode) {
    case InstallMode::Passive:
      return "/passive";
    case InstallMode::Quiet:
      return "/quiet";
    case InstallMode::BasicUi:
      return "/qb+";
  }
  // As above, a value outside the enumerators yields an empty switch.
  return {};
}

std::string joinQuoted(const std::vector<std::string>& arguments) {
  std::string line;
  for (const auto& argument : arguments)
    line += (line.empty() ? "" : " ") + quoteWindowsArgument(argument);
  return line;
}

// Inside a property value a quote is written twice.
std::string escapeForProperty(std::string_view argument) {
  std::string escaped;
  for (const char c : quoteWindowsArgument(argument))
    escaped += c == '"' ? std::string("\"\"") : std::string(1, c);
  return escaped;
}

}  // namespace

std::string quoteWindowsArgument(std::string_view argument) {
  // An argument with no blank, tab, newline, vertical tab or quote goes out unchanged. An empty
  // argument still gets quotes so that it remains an argument.
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos)
    return std::string(argument);
  std::string quoted = "\"";
  // Backslashes are counted instead of copied, because how many to write depends on what follows
  // them.
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are literal unless a quote follows them. Before a quote they are doubled and one
    // more escapes the quote, so a\"b becomes "a\\\"b".
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, '\\');
  return quoted + '"';
}

std::vector<std::string> nsisArguments(InstallMode mode,
                                       const std::vector<std::string>& appArguments) {
  auto arguments = nsisModeArguments(mode);
  arguments.push_back("/UPDATE");
  arguments.push_back("/ARGS");
  // The app arguments are appended after /ARGS as they are; nsisCommand quotes each one when it
  // joins the list.
  arguments.insert(arguments.end(), appArguments.begin(), appArguments.end());
  return arguments;
}

WindowsCommand nsisCommand(const std::string& installer, InstallMode mode,
                           const std::vector<std::string>& appArguments) {
  return {installer, joinQuoted(nsisArguments(mode, appArguments))};
}

WindowsCommand msiCommand(const std::string& package, InstallMode mode,
                          const std::vector<std::string>& appArguments,
                          const std::optional<std::string>& systemRoot) {
  std::string launchArguments;
  for (const auto& argument : appArguments)
    launchArguments += (launchArguments.empty() ? "" : " ") + escapeForProperty(argument);
  // With a system root, the full path to msiexec.exe is built from it; without one, only the bare
  // program name is used.
  const std::string program = systemRoot ? *systemRoot + "\\System32\\msiexec.exe" : "msiexec.exe";
  // For package C:\a b.msi, Quiet mode and one argument --x, the result is: /i "C:\a b.msi" /quiet
  // /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS="--x".
  return {program, "/i " + quoteWindowsArgument(package) + " " + msiModeArgument(mode) +
                       " /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS=\"" + launchArguments +
                       "\""};
}

}  // namespace vevuru::platform::updater
