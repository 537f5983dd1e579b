#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vevuru::platform::updater_testing {

// A minisign key pair made by Debian's minisign tool at test time, in a folder of its own that
// is removed again; it signs artifacts with the same tool.
class TestSigner {
 public:
  TestSigner();
  ~TestSigner();
  TestSigner(const TestSigner&) = delete;
  TestSigner& operator=(const TestSigner&) = delete;

  // The base64 form of the public-key file, as the configuration holds it.
  std::string pubkey() const;
  // The base64 form of the signature file over the bytes, as the feed carries it; legacy signs
  // the bytes themselves instead of their hash.
  std::string sign(const std::vector<std::uint8_t>& bytes, bool legacy = false) const;

 private:
  std::filesystem::path folder_;
};

std::string base64(const std::string& text);
std::string readFile(const std::filesystem::path& path);

}  // namespace vevuru::platform::updater_testing
