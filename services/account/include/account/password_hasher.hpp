// Argon2id hashes on a pool of their own, with a bounded queue: sign-ins wait for a hash without
// holding a connection thread, and a full queue refuses at once with 503.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

#include "account/work_pool.hpp"

namespace vevuru::account {

class PasswordHasher {
 public:
  // What a hash is made and checked with; by default secrets.hpp's Argon2id.
  struct Hashing {
    std::function<std::string(std::string_view password)> hash;
    std::function<bool(std::string_view hash, std::string_view password)> matches;
  };
  static Hashing argon2id();

  // `threads` hashes run at once and `waitingPerThread` more per thread may wait for one.
  PasswordHasher(unsigned threads, unsigned waitingPerThread, Hashing hashing = argon2id());

  // A place among the hashes running and waiting, held from before anything else of a request is
  // done until its hash is.
  class Slot {
   public:
    explicit Slot(std::atomic<std::size_t>& taken) : taken_(&taken) {}
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    ~Slot() { giveBack(); }
    void giveBack();

   private:
    std::atomic<std::size_t>* taken_;
  };

  // Throws a 503 RequestFailure, with Retry-After, when every place is taken.
  Slot reserve();
  // The places, running and waiting, and how many are taken now.
  std::size_t places() const { return limit_; }
  std::size_t taken() const { return taken_.load(); }

  // Each gives the slot back once its hash is done. The texts are the caller's, who keeps them
  // while it waits.
  Task<std::string> hash(Slot& slot, std::string_view password);
  Task<bool> matches(Slot& slot, std::string_view hash, std::string_view password);

  void join() { pool_.join(); }

 private:
  const std::size_t limit_;  // hashes running and waiting at the most
  std::atomic<std::size_t> taken_{0};
  Hashing hashing_;
  WorkPool pool_;  // last: its threads use the rest
};

}  // namespace vevuru::account
