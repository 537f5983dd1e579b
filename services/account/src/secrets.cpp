/*
 * Makes the service's random secrets and digests with libsodium: URL-safe base64 tokens, hex ids,
 * an unkeyed BLAKE2b hex digest of a token, and a 64-bit keyed SipHash whose key each KeyedDigest
 * draws for itself. initSecrets must run before the others, since libsodium's random source and
 * hashes need sodium_init first.
 */
#include "account/secrets.hpp"

#include <sodium.h>

#include <cstring>
#include <stdexcept>

namespace vevuru::account {
void initSecrets() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}

std::string randomToken() {
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  constexpr int kVariant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
  // For 32 bytes the no-padding length is 43 characters plus the terminator, so the resize below
  // cuts the text at the first NUL, leaving 43.
  std::string text(sodium_base64_ENCODED_LEN(sizeof bytes, kVariant), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes, sizeof bytes, kVariant);
  text.resize(text.find('\0'));
  sodium_memzero(bytes, sizeof bytes);
  return text;
}

std::string randomId() {
  unsigned char bytes[16];
  randombytes_buf(bytes, sizeof bytes);
  std::string text(sizeof bytes * 2 + 1, '\0');
  // 16 bytes give 32 hex digits, and the extra byte holds the terminator that pop_back removes.
  sodium_bin2hex(text.data(), text.size(), bytes, sizeof bytes);
  text.pop_back();
  return text;
}

std::string tokenDigest(std::string_view token) {
  unsigned char digest[crypto_generichash_BYTES];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()),
                     token.size(), nullptr, 0);
  std::string text(sizeof digest * 2 + 1, '\0');
  sodium_bin2hex(text.data(), text.size(), digest, sizeof digest);
  text.pop_back();
  return text;
}

KeyedDigest::KeyedDigest() {
  static_assert(std::tuple_size_v<decltype(key_)> == crypto_shorthash_KEYBYTES);
  // A fresh random key per instance, so the same text gives different values in two instances or
  // two runs.
  crypto_shorthash_keygen(key_.data());
}

std::uint64_t KeyedDigest::operator()(std::string_view text) const {
  static_assert(sizeof(std::uint64_t) == crypto_shorthash_BYTES);
  unsigned char digest[crypto_shorthash_BYTES];
  crypto_shorthash(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                   key_.data());
  std::uint64_t value = 0;
  std::memcpy(&value, digest, sizeof value);
  return value;
}

}  // namespace vevuru::account
