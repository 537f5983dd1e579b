// Random tokens and ids, token digests and password hashes (libsodium).
#pragma once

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

// Argon2id, as libsodium's self-describing text. Both calls are slow and memory-hungry on
// purpose: the service makes them on the PasswordHasher's pool only.
std::string hashPassword(std::string_view password);
bool passwordMatches(std::string_view hash, std::string_view password);

}  // namespace vevuru::account
