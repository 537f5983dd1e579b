/*
 * Checks how the installer step sorts a download by its first bytes, and what prepareInstaller
 * makes of each kind. A script or ELF program is written with its owner execute bit, an archive
 * yields its first entry that runs here, and everything else is refused with an InstallerError.
 * Archives are built on disk with libzip and read back as bytes. Each preparing case runs with
 * TMPDIR pointed at a fresh empty folder. That way a refusal can be checked to leave nothing
 * behind, and the program's folder name can be read relative to the temporary folder.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/updater/installer.hpp"
#include "platform/updater_testing/test_certificates.hpp"
#include "platform/updater_testing/test_signer.hpp"

namespace vevuru::platform::updater {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// A ZIP archive of the named files, made with libzip.
std::vector<std::uint8_t> archive(const std::vector<std::pair<std::string, std::string>>& files) {
  // Writes the archive into a fresh test folder, reads the file back and deletes the folder, so
  // only the bytes remain.
  const auto path = updater_testing::newTestFolder("installer-zip") / "a.zip";
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  for (const auto& [name, content] : files) {
    // With freep 0, libzip does not take the buffer and reads it when the archive is closed; this
    // works because files outlives zip_close.
    zip_source_t* source = zip_source_buffer(zip, content.data(), content.size(), 0);
    zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8);
  }
  zip_close(zip);
  const auto text = updater_testing::readFile(path);
  fs::remove_all(path.parent_path());
  return bytesOf(text);
}

TEST(Installer, RecognisesTheFormatByItsFirstBytes) {
  // Only a whole marker counts: the first four bytes of the eight-byte compound-document marker, a
  // lone M, and empty input are all Unknown. Bytes after a complete marker do not matter.
  const struct {
    std::vector<std::uint8_t> bytes;
    InstallerFormat format;
  } cases[] = {
      {bytesOf("PK\x03\x04rest"), InstallerFormat::Zip},
      {bytesOf(std::string_view("PK\x05\x06", 4)), InstallerFormat::Zip},
      {bytesOf("PK\x07\x08"), InstallerFormat::Zip},
      {bytesOf("PK\x01\x02"), InstallerFormat::Unknown},
      {bytesOf("MZ\x90"), InstallerFormat::WindowsExecutable},
      {{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 0}, InstallerFormat::CompoundDocument},
      {{0xD0, 0xCF, 0x11, 0xE0}, InstallerFormat::Unknown},
      {bytesOf("\x7f"
               "ELF\x02"),
       InstallerFormat::Elf},
      {bytesOf("#!/bin/sh\n"), InstallerFormat::Script},
      {bytesOf("M"), InstallerFormat::Unknown},
      {{}, InstallerFormat::Unknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.bytes.begin(), c.bytes.end()));
    EXPECT_EQ(recogniseInstaller(c.bytes), c.format);
  }
}

// Points the user's temporary folder at a new empty one while it lives.
class TemporaryFolderOfItsOwn {
 public:
  // Saves any existing TMPDIR so the destructor can restore it, or unset it if there was none.
  // fs::temp_directory_path reads TMPDIR on POSIX, so whatever a case prepares lands in folder_.
  TemporaryFolderOfItsOwn() : folder_(updater_testing::newTestFolder("installer-tmp")) {
    if (const char* previous = std::getenv("TMPDIR")) previous_ = previous;
    setenv("TMPDIR", folder_.c_str(), 1);
  }
  ~TemporaryFolderOfItsOwn() {
    if (previous_)
      setenv("TMPDIR", previous_->c_str(), 1);
    else
      unsetenv("TMPDIR");
    fs::remove_all(folder_);
  }
  // Not copyable, so TMPDIR is restored and folder_ removed exactly once.
  TemporaryFolderOfItsOwn(const TemporaryFolderOfItsOwn&) = delete;
  TemporaryFolderOfItsOwn& operator=(const TemporaryFolderOfItsOwn&) = delete;

  // Lists only the folder's direct entries; an empty result means a refusal removed everything it
  // had started to write.
  std::vector<fs::path> entries() const {
    return {fs::directory_iterator(folder_), fs::directory_iterator()};
  }

 private:
  fs::path folder_;
  std::optional<std::string> previous_;
};

TEST(Installer, WritesWhatRunsHereWithItsRunBitAndRefusesTheRest) {
  const std::string script = "#!/bin/sh\nexit 0\n";
  // The literal is split because a hex escape takes every hex digit after it, so a single literal
  // would swallow the E. The explicit length 4 plus 60 zero bytes makes a 64-byte body.
  const std::string elf = std::string(
                              "\x7f"
                              "ELF",
                              4) +
                          std::string(60, '\0');
  // The archive with a program expects bin/install.sh, its first entry that runs here, ahead of
  // the later other.sh. The archive refused late holds two entries before the climbing one, so the
  // empty-folder check shows those were removed too.
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::string program;  // the content of the program to start; empty: refused
    std::string failure;
  } cases[] = {
      {"a script", bytesOf(script), script, ""},
      {"an ELF executable", bytesOf(elf), elf, ""},
      {"an archive: its first file that runs here",
       archive(
           {{"README.txt", "read me"}, {"bin/install.sh", script}, {"other.sh", "#!/bin/sh\n"}}),
       script, ""},
      {"an archive without a program", archive({{"README.txt", "read me"}, {"setup.exe", "MZ"}}),
       "", "binary for the current target not found in the archive"},
      {"an archive whose entry climbs out of its folder", archive({{"../escape.sh", script}}), "",
       "invalid updater binary format"},
      {"an archive refused after its first entries were written",
       archive({{"install.sh", script}, {"docs/notes.txt", "notes"}, {"../escape.sh", script}}), "",
       "invalid updater binary format"},
      {"a Windows executable", bytesOf("MZ\x90\x00"), "", "invalid updater binary format"},
      {"a Windows Installer package",
       {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1},
       "",
       "invalid updater binary format"},
      {"plain text", bytesOf("hello"), "", "invalid updater binary format"},
      {"nothing", {}, "", "invalid updater binary format"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh TMPDIR for each case keeps one case's leftovers out of the next case's check.
    const TemporaryFolderOfItsOwn temporary;
    try {
      const auto program = prepareInstaller(c.bytes, "Vevuru Chess-0.3.0");
      EXPECT_EQ(c.failure, "") << "prepared " << program;
      EXPECT_EQ(updater_testing::readFile(program), c.program);
      EXPECT_TRUE((fs::status(program).permissions() & fs::perms::owner_exec) != fs::perms::none);
      // The first part of the program's path below the temporary folder is the folder
      // prepareInstaller made: the given name, space included, followed by -updater-.
      const auto folder = program.lexically_relative(fs::temp_directory_path()).begin()->string();
      EXPECT_TRUE(folder.starts_with("Vevuru Chess-0.3.0-updater-")) << folder;
    } catch (const InstallerError& failure) {
      EXPECT_EQ(failure.what(), c.failure);
      EXPECT_EQ(temporary.entries(), std::vector<fs::path>{}) << "a refusal leaves nothing behind";
    }
  }
}

}  // namespace
}  // namespace vevuru::platform::updater
