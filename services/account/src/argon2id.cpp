#include "account/argon2id.hpp"

#include <argon2.h>
#include <sodium.h>

#include <charconv>
#include <cstdint>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

namespace vevuru::account {
namespace {

using Bytes = std::vector<std::uint8_t>;

// 2 passes over 19 MiB, the usual minimum for password storage; libsodium's "interactive" 64 MiB
// take half a second per sign-in on a small server. One lane, as libsodium makes them.
constexpr std::uint32_t kPasses = 2;
constexpr std::uint32_t kMemoryKiB = 19 * 1024;
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kDigestBytes = 32;
// The most memory a stored hash may ask for: this service's hashes asked for 64 MiB before 19.
constexpr std::uint32_t kMostMemoryKiB = 64 * 1024;
constexpr std::string_view kPrefix = "$argon2id$v=19$m=";
constexpr int kBase64 = sodium_base64_VARIANT_ORIGINAL_NO_PADDING;

struct Hash {
  std::uint32_t memoryKiB;
  std::uint32_t passes;
  Bytes salt;
  Bytes digest;
};

// One block of the working memory, on a cache line of its own: Argon2 counts its memory in blocks
// of 1 KiB.
struct alignas(64) Block {
  std::uint8_t bytes[1024];
};

// The memory the hashes of this thread work in, kept from one hash to the next: mapped and
// unmapped for each hash, it held every other thread's memory map meanwhile. Argon2 wipes it at
// the end of each hash.
thread_local std::vector<Block> workingMemory;

int lendWorkingMemory(std::uint8_t** memory, std::size_t bytes) {
  *memory = nullptr;
  try {
    const std::size_t blocks = (bytes + sizeof(Block) - 1) / sizeof(Block);
    if (workingMemory.size() < blocks) workingMemory.resize(blocks);
  } catch (const std::bad_alloc&) {
    return ARGON2_MEMORY_ALLOCATION_ERROR;
  }
  *memory = workingMemory.front().bytes;
  return ARGON2_OK;
}

void keepWorkingMemory(std::uint8_t*, std::size_t) {}

Bytes randomBytes(std::size_t count) {
  Bytes bytes(count);
  randombytes_buf(bytes.data(), bytes.size());
  return bytes;
}

std::string base64(const Bytes& bytes) {
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), kBase64), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), kBase64);
  text.resize(text.find('\0'));
  return text;
}

std::string textOf(const Hash& hash) {
  return std::string(kPrefix) + std::to_string(hash.memoryKiB) +
         ",t=" + std::to_string(hash.passes) + ",p=1$" + base64(hash.salt) + "$" +
         base64(hash.digest);
}

// Takes `prefix` off the front of `text`; false when it is not there.
bool take(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// Takes a decimal number without sign or leading zero off the front of `text`.
std::optional<std::uint32_t> takeNumber(std::string_view& text) {
  std::uint32_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || text.front() == '0') return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return number;
}

// Takes base64 text up to the next '$', or to the end, off the front of `text`.
std::optional<Bytes> takeBase64(std::string_view& text) {
  const std::string_view encoded = text.substr(0, text.find('$'));
  Bytes bytes(encoded.size());
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(bytes.data(), bytes.size(), encoded.data(), encoded.size(), nullptr,
                        &length, &end, kBase64) != 0 ||
      end != encoded.data() + encoded.size()) {
    return std::nullopt;
  }
  text.remove_prefix(encoded.size());
  bytes.resize(length);
  return bytes;
}

std::optional<Hash> readHash(std::string_view text) {
  if (!take(text, kPrefix)) return std::nullopt;
  const std::optional<std::uint32_t> memoryKiB = takeNumber(text);
  if (!memoryKiB || *memoryKiB > kMostMemoryKiB || !take(text, ",t=")) return std::nullopt;
  const std::optional<std::uint32_t> passes = takeNumber(text);
  if (!passes || !take(text, ",p=1$")) return std::nullopt;
  std::optional<Bytes> salt = takeBase64(text);
  if (!salt || !take(text, "$")) return std::nullopt;
  std::optional<Bytes> digest = takeBase64(text);
  if (!digest || !text.empty()) return std::nullopt;
  return Hash{*memoryKiB, *passes, std::move(*salt), std::move(*digest)};
}

// What Argon2id is run with to find the password's digest under the hash's salt and parameters,
// written to `out`, in this thread's working memory.
argon2_context contextFor(const Hash& hash, std::string_view password, Bytes& out) {
  argon2_context context{};
  context.out = out.data();
  context.outlen = static_cast<std::uint32_t>(out.size());
  // Only read: no flag to clear it is set.
  context.pwd = reinterpret_cast<std::uint8_t*>(const_cast<char*>(password.data()));
  context.pwdlen = static_cast<std::uint32_t>(password.size());
  context.salt = const_cast<std::uint8_t*>(hash.salt.data());
  context.saltlen = static_cast<std::uint32_t>(hash.salt.size());
  context.t_cost = hash.passes;
  context.m_cost = hash.memoryKiB;
  context.lanes = 1;
  context.threads = 1;
  context.version = ARGON2_VERSION_13;
  context.allocate_cbk = lendWorkingMemory;
  context.free_cbk = keepWorkingMemory;
  context.flags = ARGON2_DEFAULT_FLAGS;
  return context;
}

}  // namespace

std::string hashPassword(std::string_view password) {
  Hash hash{kMemoryKiB, kPasses, randomBytes(kSaltBytes), Bytes(kDigestBytes)};
  argon2_context context = contextFor(hash, password, hash.digest);
  if (const int result = argon2id_ctx(&context); result != ARGON2_OK) {
    throw std::runtime_error(std::string("a password could not be hashed: ") +
                             argon2_error_message(result));
  }
  return textOf(hash);
}

bool passwordMatches(std::string_view hash, std::string_view password) {
  const std::optional<Hash> stored = readHash(hash);
  if (!stored) return false;
  Bytes digest(stored->digest.size());
  argon2_context context = contextFor(*stored, password, digest);
  return argon2id_verify_ctx(&context, reinterpret_cast<const char*>(stored->digest.data())) ==
         ARGON2_OK;
}

std::string unmatchableHash() {
  return textOf({kMemoryKiB, kPasses, randomBytes(kSaltBytes), randomBytes(kDigestBytes)});
}

}  // namespace vevuru::account
