/*
 * Provides minisign signing for tests. TestSigner makes a key pair without a password in a fresh
 * folder, using the minisign tool. It signs byte buffers by writing them to a file in that folder
 * and running the tool again, and it removes the folder when destroyed. Keys and signatures are
 * returned as base64 of the whole files, using libsodium's original variant.
 */
#include "platform/updater_testing/test_signer.hpp"

#include <sodium.h>

#include <fstream>
#include <iterator>

#include "platform/updater_testing/test_certificates.hpp"

namespace vevuru::platform::updater_testing {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file in binary mode, so the bytes come back as they are on disk.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string base64(const std::string& text) {
  // libsodium needs sodium_init before use; calling it again is allowed.
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot be initialised");
  std::string out(sodium_base64_ENCODED_LEN(text.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(text.data()),
                    text.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

TestSigner::TestSigner() : folder_(newTestFolder("test-signer")) {
  // -W leaves the secret key without a password, so signing later needs no prompt.
  runTool("minisign -G -W -p '" + (folder_ / "key.pub").string() + "' -s '" +
          (folder_ / "key.sec").string() + "'");
}

TestSigner::~TestSigner() {
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

// Encodes the whole key file, comment line included.
std::string TestSigner::pubkey() const { return base64(readFile(folder_ / "key.pub")); }

std::string TestSigner::sign(const std::vector<std::uint8_t>& bytes, bool legacy) const {
  // Every call writes to the same artifact and signature files, so calls on one signer must not
  // overlap.
  const auto artifact = folder_ / "artifact";
  std::ofstream(artifact, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // -l makes the legacy signature over the bytes themselves; -t sets the trusted comment inside
  // the signature file.
  runTool("minisign -S " + std::string(legacy ? "-l " : "") + "-s '" +
          (folder_ / "key.sec").string() + "' -m '" + artifact.string() + "' -x '" +
          (folder_ / "artifact.minisig").string() + "' -t 'vevuru test artifact'");
  return base64(readFile(folder_ / "artifact.minisig"));
}

}  // namespace vevuru::platform::updater_testing
