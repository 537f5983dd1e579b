// The data folder and the database in it are readable by their owner only, whatever the umask
// the service starts with.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "api_client.hpp"
#include "service_process.hpp"
#include "temp_dir.hpp"

namespace vevuru::account::testing {
namespace {

namespace fs = std::filesystem;

mode_t modeOf(const fs::path& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Sets the process's umask for the services started while it lives.
class Umask {
 public:
  explicit Umask(mode_t mask) : before_(umask(mask)) {}
  ~Umask() { umask(before_); }

 private:
  mode_t before_;
};

TEST(DataFolderTest, TheDataIsReadableByItsOwnerOnly) {
  TempDir root;
  const fs::path fresh = root.path() / "made" / "by-the-service";
  const fs::path existing = root.path() / "existing";
  fs::create_directory(existing);
  fs::permissions(existing, fs::perms(0755));
  // Files an earlier service left readable by everyone.
  for (const char* name : {"accounts.db", "accounts.db-wal", "accounts.db-shm"}) {
    std::ofstream(existing / name);
    fs::permissions(existing / name, fs::perms(0644));
  }
  struct Case {
    const char* name;
    fs::path folder;
    mode_t folderMode;
  };
  const std::vector<Case> cases = {
      {"a folder the service makes", fresh, 0700},
      {"a folder that was there", existing, 0755},  // it may hold other data: left as it is
  };
  const Umask permissive(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      ServiceProcess service(c.folder);
      ApiClient api(service.url());
      const std::string email = uniqueEmail();
      api.signUp(email);
      api.post("/auth/forgot-password", {{"email", email}});
    }
    EXPECT_EQ(modeOf(c.folder), c.folderMode);
    for (const char* name : {"accounts.db", "accounts.db-wal", "accounts.db-shm", "outbox.txt"}) {
      // A stopped service may have folded its journal away: only the files present count.
      if (fs::exists(c.folder / name)) {
        EXPECT_EQ(modeOf(c.folder / name), 0600u) << name;
      }
    }
  }
}

}  // namespace
}  // namespace vevuru::account::testing
