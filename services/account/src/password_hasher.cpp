#include "account/password_hasher.hpp"

#include "account/process_limits.hpp"
#include "account/request_failure.hpp"
#include "account/secrets.hpp"

namespace vevuru::account {
namespace {

// Waiting sign-ins per processor: enough to ride out a burst of a few seconds of hashing, short of
// a queue in which a request would wait for longer than its client does.
constexpr std::size_t kWaitingPerSlot = 32;
constexpr int kRetryAfterSeconds = 5;

}  // namespace

void PasswordHasher::Slot::giveBack() {
  if (taken_) --*std::exchange(taken_, nullptr);
}

PasswordHasher::PasswordHasher()
    : limit_(processorCount() * (1 + kWaitingPerSlot)), pool_(processorCount()) {}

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
  std::string hashed = co_await pool_.run([password] { return hashPassword(password); });
  slot.giveBack();
  co_return hashed;
}

Task<bool> PasswordHasher::matches(Slot& slot, std::string_view hash, std::string_view password) {
  const bool matched =
      co_await pool_.run([hash, password] { return passwordMatches(hash, password); });
  slot.giveBack();
  co_return matched;
}

}  // namespace vevuru::account
