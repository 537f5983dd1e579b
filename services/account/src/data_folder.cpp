#include "account/data_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace vevuru::account {
namespace {

constexpr mode_t kOwnerOnlyFolder = 0700;
constexpr mode_t kOwnerOnlyFile = 0600;

[[noreturn]] void fail(const std::filesystem::path& path, const std::string& what) {
  throw std::runtime_error("cannot " + what + " " + path.string() + ": " + std::strerror(errno));
}

// The folder is created with its mode set exactly (mkdir's mode passes through the umask); one
// that exists is left as it is, since it may be shared with other data.
void createFolder(const std::filesystem::path& folder) {
  if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path());
  if (::mkdir(folder.c_str(), kOwnerOnlyFolder) == 0) {
    if (::chmod(folder.c_str(), kOwnerOnlyFolder) != 0) fail(folder, "protect");
    return;
  }
  if (errno != EEXIST) fail(folder, "create");
  if (!std::filesystem::is_directory(folder)) {
    throw std::runtime_error("cannot use " + folder.string() + " as the data folder: not a folder");
  }
}

// SQLite gives the journal files it creates the mode of the database file.
void makeOwnerOnly(const std::filesystem::path& file, bool create) {
  const int fd =
      ::open(file.c_str(), O_RDONLY | O_CLOEXEC | (create ? O_CREAT : 0), kOwnerOnlyFile);
  if (fd < 0) {
    if (!create && errno == ENOENT) return;
    fail(file, "open");
  }
  const bool protectedFile = ::fchmod(fd, kOwnerOnlyFile) == 0;
  ::close(fd);
  if (!protectedFile) fail(file, "protect");
}

}  // namespace

std::filesystem::path prepareDataFolder(const std::filesystem::path& folder) {
  createFolder(folder);
  const std::filesystem::path database = folder / "accounts.db";
  makeOwnerOnly(database, true);
  for (const char* journal : {"-wal", "-shm"}) makeOwnerOnly(database.string() + journal, false);
  return database;
}

}  // namespace vevuru::account
