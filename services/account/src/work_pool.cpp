/*
 * Runs posted work on a fixed set of named threads sharing one io_context.
 */
#include "account/work_pool.hpp"

#include "account/process_limits.hpp"

namespace vevuru::account {

WorkPool::WorkPool(std::size_t threads, const char* name)
    : io_(static_cast<int>(threads)), working_(boost::asio::make_work_guard(io_)) {
  for (std::size_t i = 0; i < threads; ++i) {
    nameThread(threads_.emplace_back([this] { io_.run(); }), name);
  }
}

WorkPool::~WorkPool() { join(); }

void WorkPool::join() {
  // Without the guard, run() returns once the queue is empty; the joinable check lets the
  // destructor's join follow an explicit one.
  working_.reset();
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

}  // namespace vevuru::account
