#include "account/password_hasher.hpp"

#include "account/request_failure.hpp"
#include "account/secrets.hpp"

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
  if (taken_.fetch_add(1) >= limit_) {
    --taken_;
    throw RequestFailure(503, "server_busy",
                         "The server is busy right now. Please try again in a moment.",
                         kRetryAfterSeconds);
  }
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
