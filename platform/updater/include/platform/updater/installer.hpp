#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>

namespace vevuru::platform::updater {

// What a verified download is, by its first bytes.
enum class InstallerFormat {
  Zip,                // "PK" and a local-header, end-of-directory or spanning marker
  WindowsExecutable,  // "MZ": an NSIS installer
  CompoundDocument,   // D0 CF 11 E0 A1 B1 1A E1: a Windows Installer package
  Elf,                // an executable of this platform
  Script,             // "#!"
  Unknown,
};

InstallerFormat recogniseInstaller(std::span<const std::uint8_t> bytes);

struct InstallerError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Writes a verified download into a new folder in the user's temporary folder, named from the
// prefix, "-updater-" and random characters, and returns the program to start, with its run
// bit set. This platform runs an ELF executable or a "#!" script, given as it is or as the
// first such file of a ZIP archive. The folder stays: the installer still needs it.
// Throws InstallerError with the text the page shows, and then leaves no folder behind.
std::filesystem::path prepareInstaller(std::span<const std::uint8_t> bytes,
                                       const std::string& folderPrefix);

}  // namespace vevuru::platform::updater
