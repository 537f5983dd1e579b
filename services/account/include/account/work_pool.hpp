// Threads of their own for work that blocks (a password hash takes the processor for a while),
// awaited from a connection's coroutine so that no connection thread waits for it.
#pragma once

#include <type_traits>

#include "account/http.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace vevuru::account {

class WorkPool {
 public:
  explicit WorkPool(std::size_t threads) : pool_(threads) {}

  // Runs `work` on one of the pool's threads; its result, or what it throws, comes back to the
  // awaiting coroutine on that coroutine's own executor.
  template <HandedOverWork Work>
  Task<std::invoke_result_t<Work>> run(Work work) {
    co_return co_await boost::asio::co_spawn(
        pool_,
        [work = std::move(work)]() mutable -> Task<std::invoke_result_t<Work>> {
          co_return work();
        },
        boost::asio::use_awaitable);
  }

  // Waits for every piece of work given so far.
  void join() { pool_.join(); }

 private:
  boost::asio::thread_pool pool_;
};

}  // namespace vevuru::account
