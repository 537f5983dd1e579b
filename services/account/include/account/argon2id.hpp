// Argon2id password hashes, as self-describing text ("$argon2id$v=19$m=…,t=…,p=1$salt$digest",
// which libsodium writes and reads too). Both calls are slow and memory-hungry on purpose: the
// service makes them on the PasswordHasher's pool only. Each thread keeps the memory its hashes
// work in from one hash to the next.
#pragma once

#include <string>
#include <string_view>

namespace vevuru::account {

// A hash of the password with a random salt. Throws std::runtime_error when it cannot be made
// (out of memory).
std::string hashPassword(std::string_view password);

// Whether the hash was made of this password; false for text that is no such hash.
bool passwordMatches(std::string_view hash, std::string_view password);

// A hash of the same cost that no password matches: a random digest under a random salt.
std::string unmatchableHash();

}  // namespace vevuru::account
