// Threads of their own for work that blocks (a commit waits for the disk, a password hash for the
// processor), awaited from a connection's coroutine so that no connection thread waits for it.
#pragma once

#include <functional>
#include <type_traits>

#include "account/http.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace vevuru::account {

class WorkPool {
 public:
  explicit WorkPool(std::size_t threads) : pool_(threads) {}

  // Runs `work` on one of the pool's threads; its result, or what it throws, comes back to the
  // awaiting coroutine on that coroutine's own executor.
  template <class Work>
  Task<std::invoke_result_t<Work>> run(Work work) {
    // GCC 12 copies some objects that live across a co_await byte for byte, which breaks any
    // object that points into itself (a short std::string does). Work that captures references
    // only is safe to copy so.
    static_assert(std::is_trivially_copyable_v<Work>, "work for a pool captures references only");
    co_return co_await boost::asio::co_spawn(
        pool_,
        [work = std::move(work)]() mutable -> Task<std::invoke_result_t<Work>> {
          co_return work();
        },
        boost::asio::use_awaitable);
  }

  // Runs `work` later, after the work queued before it, without anyone waiting for it.
  void queue(std::function<void()> work) { boost::asio::post(queued_, std::move(work)); }

  // Waits for every piece of work given so far.
  void join() { pool_.join(); }

 private:
  boost::asio::thread_pool pool_;
  boost::asio::strand<boost::asio::thread_pool::executor_type> queued_{pool_.get_executor()};
};

}  // namespace vevuru::account
