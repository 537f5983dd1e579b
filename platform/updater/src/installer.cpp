/*
 * Turns downloaded installer bytes into a program on disk that is ready to launch.
 * recogniseInstaller sorts the bytes by their leading signature. prepareInstaller accepts only a
 * zip archive or a format that runsHere approves, and it makes a fresh temporary folder. It then
 * either writes the bytes there as one owner-only file or extracts the archive into that folder.
 * Extraction refuses entry names that could leave the folder, writes every file, and returns the
 * first one whose own content runs here. Any failure after the folder exists removes the folder
 * before the exception continues.
 */
#include "platform/updater/installer.hpp"

#include <zip.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

namespace vevuru::platform::updater {

namespace {

namespace fs = std::filesystem;

// Returns false when the data is shorter than the prefix, so std::equal never reads past the end;
// an empty prefix matches anything.
bool startsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// Only ELF binaries and scripts starting with "#!" are launched directly; a zip qualifies only
// through an entry of one of these kinds.
bool runsHere(InstallerFormat format) {
  return format == InstallerFormat::Elf || format == InstallerFormat::Script;
}

fs::path newTemporaryFolder(const std::string& prefix) {
  std::error_code error;
  const auto base = fs::temp_directory_path(error);
  if (error) throw InstallerError("failed to create temporary directory");
  // mkdtemp replaces the trailing XXXXXX with unique characters and creates the directory, so
  // prefix "app-1.2.0" gives something like <temp>/app-1.2.0-updater-a1B2c3. The string is edited
  // in place, which is why path owns a writable buffer.
  std::string path = (base / (prefix + "-updater-XXXXXX")).string();
  if (mkdtemp(path.data()) == nullptr) throw InstallerError("failed to create temporary directory");
  return path;
}

void writeProgram(const fs::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // The stream is checked after close so that an error in the final flush is caught as well as one
  // in write.
  out.close();
  if (!out) throw InstallerError("cannot write " + path.string());
  std::error_code error;
  // Replacing the permissions leaves read, write and execute for the owner only; every extracted
  // file gets them, whether it is a program or not.
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace, error);
  if (error) throw InstallerError(error.message());
}

// An entry name that stays inside the folder it is extracted to.
bool safeEntryName(const std::string& name) {
  const fs::path path(name);
  // Backslashes are refused outright, so a name cannot use them as separators. For example
  // "bin/tool" passes, while "/etc/x", "a\b" and "a/../../x" fail.
  if (name.empty() || path.is_absolute() || name.find('\\') != std::string::npos) return false;
  return std::none_of(path.begin(), path.end(), [](const fs::path& part) { return part == ".."; });
}

struct ZipCloser {
  // zip_discard closes the archive without writing anything back.
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

std::vector<std::uint8_t> readEntry(zip_t* archive, zip_uint64_t index, zip_uint64_t size) {
  const std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive, index, 0));
  // Reads the whole entry at once; a read shorter than the size from zip_stat, or an entry that
  // cannot be opened, counts as a corrupt archive.
  std::vector<std::uint8_t> bytes(size);
  if (!file || zip_fread(file.get(), bytes.data(), size) != static_cast<zip_int64_t>(size))
    throw InstallerError("invalid updater binary format");
  return bytes;
}

// Extracts every file and returns the first one that runs on this platform.
fs::path extractArchive(std::span<const std::uint8_t> bytes, const fs::path& folder) {
  zip_error_t error;
  zip_error_init(&error);
  // The source reads straight from the caller's bytes (freep 0), so the bytes must outlive the
  // archive, which closes when this function returns.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  const std::unique_ptr<zip_t, ZipCloser> archive(
      source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr);
  if (!archive) {
    // A source that failed to open is still ours to free; once the archive has opened, it owns the
    // source.
    if (source) zip_source_free(source);
    zip_error_fini(&error);
    throw InstallerError("invalid updater binary format");
  }
  zip_error_fini(&error);

  std::optional<fs::path> program;
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0)
      throw InstallerError("invalid updater binary format");
    const std::string name = stat.name;
    if (name.ends_with('/')) continue;  // a folder
    if (!safeEntryName(name)) throw InstallerError("invalid updater binary format");
    const auto content = readEntry(archive.get(), static_cast<zip_uint64_t>(i), stat.size);
    const fs::path target = folder / name;
    std::error_code created;
    // A failure here is ignored; writeProgram then fails to open the target and reports it.
    fs::create_directories(target.parent_path(), created);
    writeProgram(target, content);
    // Every entry is written, but only the first one recognised as runnable is returned, so entry
    // order in the archive decides which program starts.
    if (!program && runsHere(recogniseInstaller(content))) program = target;
  }
  if (!program) throw InstallerError("binary for the current target not found in the archive");
  return *program;
}

}  // namespace

InstallerFormat recogniseInstaller(std::span<const std::uint8_t> bytes) {
  // The first matching signature wins, and zip is tested first; of these results only Zip, Elf and
  // Script lead anywhere in prepareInstaller.
  if (startsWith(bytes, {'P', 'K', 3, 4}) || startsWith(bytes, {'P', 'K', 5, 6}) ||
      startsWith(bytes, {'P', 'K', 7, 8})) {
    return InstallerFormat::Zip;
  }
  if (startsWith(bytes, {'M', 'Z'})) return InstallerFormat::WindowsExecutable;
  if (startsWith(bytes, {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}))
    return InstallerFormat::CompoundDocument;
  if (startsWith(bytes, {0x7F, 'E', 'L', 'F'})) return InstallerFormat::Elf;
  if (startsWith(bytes, {'#', '!'})) return InstallerFormat::Script;
  return InstallerFormat::Unknown;
}

fs::path prepareInstaller(std::span<const std::uint8_t> bytes, const std::string& folderPrefix) {
  const auto format = recogniseInstaller(bytes);
  // Refused before any folder is made, so an unusable format leaves nothing on disk.
  if (format != InstallerFormat::Zip && !runsHere(format))
    throw InstallerError("invalid updater binary format");
  const fs::path folder = newTemporaryFolder(folderPrefix);
  try {
    if (format == InstallerFormat::Zip) return extractArchive(bytes, folder);
    // A lone program always gets the fixed name "installer" in its new folder.
    const fs::path program = folder / "installer";
    writeProgram(program, bytes);
    return program;
  } catch (...) {
    // Refused part-way: what was written before the fault is no installer of ours.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    throw;
  }
}

}  // namespace vevuru::platform::updater
