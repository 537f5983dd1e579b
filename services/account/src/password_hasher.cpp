#include "account/password_hasher.hpp"

#include "account/argon2id.hpp"
#include "account/request_failure.hpp"

namespace vevuru::account {
namespace {

constexpr int kRetryAfterSeconds = 5;

}  // namespace

void PasswordHasher::Slot::giveBack() {
  if (taken_) --*std::exchange(taken_, nullptr);
}

PasswordHasher::Hashing PasswordHasher::argon2id() { return {hashPassword, passwordMatches}; }

PasswordHasher::PasswordHasher(unsigned threads, unsigned waitingPerThread, Hashing hashing)
    : limit_(std::size_t{threads} * (1 + waitingPerThread)),
      hashing_(std::move(hashing)),
      pool_(threads, "hash") {}

PasswordHasher::Slot PasswordHasher::reserve() {
  // A place is taken only while one is free: a refusal never holds one, not even for a moment in
  // which another request would find the queue full.
  std::size_t taken = taken_.load();
  do {
    if (taken >= limit_) {
      throw RequestFailure(503, "server_busy",
                           "The server is busy right now. Please try again in a moment.",
                           kRetryAfterSeconds);
    }
  } while (!taken_.compare_exchange_weak(taken, taken + 1));
  return Slot(taken_);
}

Task<std::string> PasswordHasher::hash(Slot& slot, std::string_view password) {
  std::string hashed = co_await pool_.run([this, password] { return hashing_.hash(password); });
  slot.giveBack();
  co_return hashed;
}

Task<bool> PasswordHasher::matches(Slot& slot, std::string_view hash, std::string_view password) {
  const bool matched =
      co_await pool_.run([this, hash, password] { return hashing_.matches(hash, password); });
  slot.giveBack();
  co_return matched;
}

}  // namespace vevuru::account
