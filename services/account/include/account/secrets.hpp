// Random tokens and ids, and digests (libsodium).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vevuru::account {

// Fails when libsodium cannot start; every other function here needs it first.
void initSecrets();

// 256 random bits, URL-safe base64 without padding (43 characters).
std::string randomToken();

// 128 random bits as 32 lower-case hex digits.
std::string randomId();

// The digest under which a token is stored; the token itself never is.
std::string tokenDigest(std::string_view token);

// A short digest of texts under a random key of its own (SipHash-2-4), for tables keyed by what
// clients send: the same text gives the same digest, and without the key no one can choose texts
// whose digests meet.
class KeyedDigest {
 public:
  KeyedDigest();
  std::uint64_t operator()(std::string_view text) const;

 private:
  std::array<unsigned char, 16> key_;
};

}  // namespace vevuru::account
