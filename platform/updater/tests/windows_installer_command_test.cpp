/*
 * Checks how installer command lines are built on Windows. Single arguments are quoted so the C
 * runtime splits them back unchanged, and the program and argument text is built for NSIS and MSI
 * installers in each install mode.
 */
#include <gtest/gtest.h>

#include "platform/updater/windows_installer_command.hpp"

namespace vevuru::platform::updater {
namespace {

TEST(WindowsInstallerCommand, QuotesArgumentsAsTheCRuntimeSplitsThem) {
  // An argument is quoted only when it is empty or holds a space, tab or quote, and backslashes
  // are doubled only before a quote. So the trailing backslash of a folder path is doubled before
  // the closing quote, and two backslashes before a quote become four, then one more escapes the
  // quote.
  const std::pair<const char*, const char*> cases[] = {
      {"plain", "plain"},
      {"", "\"\""},
      {"two words", "\"two words\""},
      {"tab\there", "\"tab\there\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\Program Files\\", "\"C:\\Program Files\\\\\""},
      {"back\\\\\"slash", "\"back\\\\\\\\\\\"slash\""},
      {"C:\\no\\space", "C:\\no\\space"},
  };
  for (const auto& [argument, quoted] : cases) {
    SCOPED_TRACE(argument);
    EXPECT_EQ(quoteWindowsArgument(argument), quoted);
  }
}

TEST(WindowsInstallerCommand, BuildsTheInstallersCommandLinePerInstallMode) {
  const std::string nsis = "C:\\Temp\\Vevuru Chess-0.3.0-updater-ab12\\installer.exe";
  const std::string msi = "C:\\Temp\\u\\Vevuru Chess.msi";
  const std::vector<std::string> none;
  const std::vector<std::string> own{"--probe", "two words"};
  const struct {
    const char* name;
    // NSIS gets /P /R for passive, /S /R for quiet and nothing for basic UI, then /UPDATE /ARGS
    // and the application's arguments, quoted as needed. MSI runs msiexec.exe from the given
    // root's System32, or by bare name when none is given. It quotes the package path and passes
    // the application's arguments in LAUNCHAPPARGS with their inner quotes doubled.
    WindowsCommand actual, expected;
  } cases[] = {
      {"NSIS, passive",
       nsisCommand(nsis, InstallMode::Passive, none),
       {nsis, "/P /R /UPDATE /ARGS"}},
      {"NSIS, quiet", nsisCommand(nsis, InstallMode::Quiet, none), {nsis, "/S /R /UPDATE /ARGS"}},
      {"NSIS, basic UI", nsisCommand(nsis, InstallMode::BasicUi, none), {nsis, "/UPDATE /ARGS"}},
      {"NSIS with the application's arguments",
       nsisCommand(nsis, InstallMode::Passive, own),
       {nsis, "/P /R /UPDATE /ARGS --probe \"two words\""}},
      {"MSI, passive",
       msiCommand(msi, InstallMode::Passive, none, "C:\\Windows"),
       {"C:\\Windows\\System32\\msiexec.exe",
        "/i \"C:\\Temp\\u\\Vevuru Chess.msi\" /passive /promptrestart AUTOLAUNCHAPP=True "
        "LAUNCHAPPARGS=\"\""}},
      {"MSI, quiet, without SYSTEMROOT",
       msiCommand(msi, InstallMode::Quiet, none, std::nullopt),
       {"msiexec.exe",
        "/i \"C:\\Temp\\u\\Vevuru Chess.msi\" /quiet /promptrestart AUTOLAUNCHAPP=True "
        "LAUNCHAPPARGS=\"\""}},
      {"MSI, basic UI, with the application's arguments",
       msiCommand(msi, InstallMode::BasicUi, own, "D:\\Win"),
       {"D:\\Win\\System32\\msiexec.exe",
        "/i \"C:\\Temp\\u\\Vevuru Chess.msi\" /qb+ /promptrestart AUTOLAUNCHAPP=True "
        "LAUNCHAPPARGS=\"--probe \"\"two words\"\"\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.actual.program, c.expected.program);
    EXPECT_EQ(c.actual.arguments, c.expected.arguments);
  }
}

TEST(WindowsInstallerCommand, ListsTheInstallersArgumentsUnquoted) {
  // The list form keeps two words as one unquoted element.
  EXPECT_EQ(nsisArguments(InstallMode::Passive, {"two words"}),
            (std::vector<std::string>{"/P", "/R", "/UPDATE", "/ARGS", "two words"}));
}

}  // namespace
}  // namespace vevuru::platform::updater
