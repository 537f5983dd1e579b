// A folder of its own for one test, removed with everything in it afterwards.
#pragma once

#include <filesystem>

namespace vevuru::account::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace vevuru::account::testing
