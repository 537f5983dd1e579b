#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vevuru::platform::updater {

// A download that must not be installed: its text is what the page shows.
struct VerificationError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

using KeyId = std::array<std::uint8_t, 8>;

struct MinisignPublicKey {
  KeyId keyId{};
  std::array<std::uint8_t, 32> key{};

  // From the base64 form of the public-key file (comment line and key line).
  static MinisignPublicKey fromBase64(std::string_view base64);
  // From the text of the file.
  static MinisignPublicKey parse(std::string_view text);
};

struct MinisignSignature {
  bool prehashed = true;  // "ED": over the BLAKE2b-512 hash; "Ed": over the bytes themselves
  KeyId keyId{};
  std::array<std::uint8_t, 64> signature{};
  std::string trustedComment;
  std::array<std::uint8_t, 64> globalSignature{};  // over signature and trusted comment

  // From the base64 form of the signature file (four lines).
  static MinisignSignature fromBase64(std::string_view base64);
  static MinisignSignature parse(std::string_view text);
};

// Throws VerificationError unless the signature, by this key, covers exactly these bytes and
// its trusted comment.
void verify(const MinisignPublicKey& key, const MinisignSignature& signature,
            std::span<const std::uint8_t> bytes);

}  // namespace vevuru::platform::updater
