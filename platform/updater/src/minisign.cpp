/*
 * Parses minisign public keys and signatures and checks a file against them with libsodium's
 * Ed25519. Keys and signatures arrive as base64 of the whole minisign text file. fromBase64
 * decodes that text, requires valid UTF-8, and passes it to parse, which splits it into lines and
 * decodes the fixed-size binary line. verify first requires matching key ids. It then checks the
 * signature over the file, or over its BLAKE2b hash when prehashed, and finally the global
 * signature over the signature and trusted comment. Every failure surfaces as VerificationError.
 */
#include "platform/updater/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <vector>

namespace vevuru::platform::updater {

namespace {

constexpr std::string_view kInvalidEncoding = "Invalid encoding in minisign data";
constexpr std::string_view kUntrustedComment = "untrusted comment: ";
constexpr std::string_view kTrustedComment = "trusted comment: ";

[[noreturn]] void fail(std::string_view message) { throw VerificationError(std::string(message)); }

void initialiseSodium() {
  // sodium_init returns a negative value only on failure and may be called repeatedly, so each
  // entry point calls it before using the library.
  if (sodium_init() < 0) fail("the signature library cannot be initialised");
}

std::vector<std::uint8_t> decodeBase64(std::string_view text, std::string_view what) {
  initialiseSodium();
  // Sized for the largest decoding: every 4 characters give at most 3 bytes, plus slack for a
  // partial group, so a 56-character key line gets 45 bytes, of which 42 are used. Line breaks are
  // skipped, and end must reach the end of the text, so trailing garbage fails and its offset is
  // reported.
  std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), "\r\n", &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    fail("invalid base64 in the " + std::string(what) + " at offset " +
         std::to_string((end == nullptr ? text.data() : end) - text.data()));
  }
  bytes.resize(length);
  return bytes;
}

bool isUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length: 0xC3 gives 2, and the next byte must match 10xxxxxx, so C3
    // A9 passes while a lone 0xA9 lead gives 0 and fails. Only this byte structure is checked.
    const std::size_t length = c < 0x80             ? 1
                               : (c & 0xE0) == 0xC0 ? 2
                               : (c & 0xF0) == 0xE0 ? 3
                               : (c & 0xF8) == 0xF0 ? 4
                                                    : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

std::string decodeFileText(std::string_view base64, std::string_view what, std::string_view file) {
  const auto bytes = decodeBase64(base64, what);
  std::string text(bytes.begin(), bytes.end());
  if (!isUtf8(text))
    fail("the " + std::string(what) + " is not decodable: it must be the text of the " +
         std::string(file));
  return text;
}

std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    // Splits on '\n' and drops one trailing '\r', so "a\r\nb\n" gives {"a", "b"}. A final newline
    // adds no empty line, but a blank line in the middle is kept.
    auto line = text.substr(0, text.find('\n'));
    text.remove_prefix(std::min(text.size(), line.size() + 1));
    if (line.ends_with('\r')) line.remove_suffix(1);
    out.push_back(line);
  }
  return out;
}

template <std::size_t N>
std::array<std::uint8_t, N> copyOf(const std::vector<std::uint8_t>& bytes, std::size_t from) {
  std::array<std::uint8_t, N> out{};
  // Callers pass vectors whose exact size decodeExactly has already checked, so from + N stays in
  // bounds.
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(from), N, out.begin());
  return out;
}

std::vector<std::uint8_t> decodeExactly(std::string_view line, std::size_t size) {
  try {
    auto bytes = decodeBase64(line, "minisign data");
    // Any decoding error, and any length other than size, is reported with the one generic
    // encoding message.
    if (bytes.size() == size) return bytes;
  } catch (const VerificationError&) {
  }
  fail(kInvalidEncoding);
}

}  // namespace

MinisignPublicKey MinisignPublicKey::fromBase64(std::string_view base64) {
  return parse(decodeFileText(base64, "public key", "public-key file"));
}

MinisignPublicKey MinisignPublicKey::parse(std::string_view text) {
  const auto all = lines(text);
  // The comment line is optional in a key, as in a key given on its own.
  const bool commented = !all.empty() && all[0].starts_with(kUntrustedComment);
  if (all.size() < (commented ? 2u : 1u)) fail(kInvalidEncoding);
  // Two algorithm bytes, an 8-byte key id and a 32-byte Ed25519 key make 42 bytes.
  const auto bytes = decodeExactly(all[commented ? 1 : 0], 2 + 8 + 32);
  if (bytes[0] != 'E' || bytes[1] != 'd')
    fail("This signature algorithm is not supported by this implementation");
  return {copyOf<8>(bytes, 2), copyOf<32>(bytes, 10)};
}

MinisignSignature MinisignSignature::fromBase64(std::string_view base64) {
  return parse(decodeFileText(base64, "signature", "signature file"));
}

MinisignSignature MinisignSignature::parse(std::string_view text) {
  const auto all = lines(text);
  // Four lines are required: untrusted comment, signature, trusted comment and global signature;
  // any further lines are ignored.
  if (all.size() < 4 || !all[0].starts_with(kUntrustedComment) ||
      !all[2].starts_with(kTrustedComment)) {
    fail(kInvalidEncoding);
  }
  const auto bytes = decodeExactly(all[1], 2 + 8 + 64);
  MinisignSignature signature;
  if (bytes[0] != 'E' || (bytes[1] != 'D' && bytes[1] != 'd'))
    fail("Unexpected signature algorithm");
  // 'D' marks a signature over the BLAKE2b hash of the file, and 'd' one over the file itself. The
  // key id sits at bytes 2 to 9 and the 64-byte signature at bytes 10 to 73.
  signature.prehashed = bytes[1] == 'D';
  signature.keyId = copyOf<8>(bytes, 2);
  signature.signature = copyOf<64>(bytes, 10);
  // Keeps only the comment text after its prefix; verify then checks that text through the global
  // signature.
  signature.trustedComment = std::string(all[2].substr(kTrustedComment.size()));
  signature.globalSignature = copyOf<64>(decodeExactly(all[3], 64), 0);
  return signature;
}

void verify(const MinisignPublicKey& key, const MinisignSignature& signature,
            std::span<const std::uint8_t> bytes) {
  initialiseSodium();
  // Compared before any cryptography, so a file signed with another key gets its own message.
  if (key.keyId != signature.keyId)
    fail("The signature was created with a different key than the one provided");

  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
  std::span<const std::uint8_t> message = bytes;
  if (signature.prehashed) {
    // crypto_generichash_BYTES_MAX is 64, giving the BLAKE2b-512 hash that prehashed signatures
    // cover.
    crypto_generichash(hash.data(), hash.size(), bytes.data(), bytes.size(), nullptr, 0);
    message = hash;
  }
  if (crypto_sign_verify_detached(signature.signature.data(), message.data(), message.size(),
                                  key.key.data()) != 0) {
    fail("The signature verification failed");
  }

  // The global signature covers the 64 signature bytes followed by the trusted comment, so a
  // changed comment fails even when the file signature holds.
  std::vector<std::uint8_t> global(signature.signature.begin(), signature.signature.end());
  global.insert(global.end(), signature.trustedComment.begin(), signature.trustedComment.end());
  if (crypto_sign_verify_detached(signature.globalSignature.data(), global.data(), global.size(),
                                  key.key.data()) != 0) {
    fail("The signature verification failed");
  }
}

}  // namespace vevuru::platform::updater
