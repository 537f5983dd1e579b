// Argon2id hashes on a pool of their own, one thread per processor, with a bounded queue: sign-ins
// wait for a hash without holding a connection thread, and a full queue refuses at once with 503.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "account/work_pool.hpp"

namespace vevuru::account {

class PasswordHasher {
 public:
  PasswordHasher();

  // The texts are the caller's, who keeps them while it waits.
  Task<std::string> hash(std::string_view password);
  Task<bool> matches(std::string_view hash, std::string_view password);

  void join() { pool_.join(); }

 private:
  // Runs `work` on the pool unless the queue is full; throws a 503 RequestFailure when it is.
  template <class Work>
  Task<std::invoke_result_t<Work>> admit(Work work);

  const std::size_t limit_;  // hashes running and waiting at the most
  std::atomic<std::size_t> admitted_{0};
  WorkPool pool_;
};

}  // namespace vevuru::account
