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

PasswordHasher::PasswordHasher()
    : limit_(processorCount() * (1 + kWaitingPerSlot)), pool_(processorCount()) {}

template <class Work>
Task<std::invoke_result_t<Work>> PasswordHasher::admit(Work work) {
  if (admitted_.fetch_add(1) >= limit_) {
    --admitted_;
    throw RequestFailure(503, "server_busy",
                         "The server is busy right now. Please try again in a moment.",
                         kRetryAfterSeconds);
  }
  struct Release {
    std::atomic<std::size_t>& admitted;
    ~Release() { --admitted; }
  } release{admitted_};
  co_return co_await pool_.run(std::move(work));
}

Task<std::string> PasswordHasher::hash(std::string_view password) {
  co_return co_await admit([password] { return hashPassword(password); });
}

Task<bool> PasswordHasher::matches(std::string_view hash, std::string_view password) {
  co_return co_await admit([hash, password] { return passwordMatches(hash, password); });
}

}  // namespace vevuru::account
