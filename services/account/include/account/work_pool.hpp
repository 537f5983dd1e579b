// Threads of their own for work that blocks (a password hash takes the processor for a while),
// awaited from a connection's coroutine so that no connection thread waits for it.
#pragma once

#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

#include "account/http.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace vevuru::account {

class WorkPool {
 public:
  // `threads` threads, each named `name`.
  WorkPool(std::size_t threads, const char* name);
  // Joins, if join() was not called.
  ~WorkPool();
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  // Runs `work` on one of the pool's threads; its result, or what it throws, comes back to the
  // awaiting coroutine on that coroutine's own executor.
  template <HandedOverWork Work>
  Task<std::invoke_result_t<Work>> run(Work work) {
    co_return co_await boost::asio::co_spawn(
        io_,
        [work = std::move(work)]() mutable -> Task<std::invoke_result_t<Work>> {
          co_return work();
        },
        boost::asio::use_awaitable);
  }

  // Waits for every piece of work given so far, then ends the threads.
  void join();

 private:
  boost::asio::io_context io_;
  std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> working_;
  std::vector<std::thread> threads_;
};

}  // namespace vevuru::account
