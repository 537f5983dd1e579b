// Changes to one database, made on a thread of their own and committed in groups: the changes
// waiting at one moment go into one transaction with one sync, each in a savepoint of its own, so
// that a change that fails undoes only itself. A change is answered only once its group is on disk.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

#include "account/database.hpp"
#include "account/http.hpp"

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/execution/outstanding_work.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/prefer.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace vevuru::account {

class CommitQueue {
 public:
  struct Change {
    // Makes the change inside its savepoint; what it throws undoes it.
    std::function<void()> apply;
    // Called on the queue's thread once the group is on disk (with nothing) or has failed: with
    // what the change threw, or, when the group could not be committed, with that error.
    std::function<void(std::exception_ptr)> finish;
  };

  // What the queue's thread does beside the changes of each group.
  struct Hooks {
    // Work that shares the group's sync: run in its transaction after its changes, in a savepoint
    // of its own, and given how many changes the group holds, so that it can do as much more.
    // What it throws undoes only it, and is logged.
    std::function<void(std::size_t changes)> tidy = [](std::size_t) {};
    // Called once the group's transaction has ended, before any of its changes is answered.
    std::function<void()> ended = [] {};
  };

  // Makes the changes on `db`, which nothing else may use while the queue lives.
  CommitQueue(Database& db, Hooks hooks);
  // Makes every change given so far, then ends the thread.
  ~CommitQueue();
  CommitQueue(const CommitQueue&) = delete;
  CommitQueue& operator=(const CommitQueue&) = delete;

  // Runs `work` in the next group; gives its result, or throws what it threw, once the group is
  // on disk. The awaiting coroutine goes on on its own executor.
  template <HandedOverWork Work>
  Task<std::invoke_result_t<Work>> run(Work work);

  // Runs the change in the next group without anyone waiting for it.
  void queue(Change change);

 private:
  void work();
  void commit(std::vector<Change>& group);
  // Runs `work` in a savepoint of its own; gives what it threw, which undid only it.
  std::exception_ptr undoable(const std::function<void()>& work);

  Database& db_;
  Hooks hooks_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Change> waiting_;
  bool finishing_ = false;
  std::thread thread_;
};

template <HandedOverWork Work>
Task<std::invoke_result_t<Work>> CommitQueue::run(Work work) {
  using Result = std::invoke_result_t<Work>;
  using Kept = std::conditional_t<std::is_void_v<Result>, bool, Result>;
  const auto result = std::make_shared<std::optional<Kept>>();
  co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>,
                                       void(std::exception_ptr)>(
      [&](auto handler) {
        // The service keeps running while a change it waits for is being made.
        const auto executor = boost::asio::prefer(boost::asio::get_associated_executor(handler),
                                                  boost::asio::execution::outstanding_work.tracked);
        const auto waiting = std::make_shared<decltype(handler)>(std::move(handler));
        queue({[work, result] {
                 if constexpr (std::is_void_v<Result>) {
                   work();
                   result->emplace(true);
                 } else {
                   result->emplace(work());
                 }
               },
               [executor, waiting](std::exception_ptr error) {
                 boost::asio::post(executor, [waiting, error] { (*waiting)(error); });
               }});
      },
      boost::asio::use_awaitable);
  if constexpr (!std::is_void_v<Result>) co_return std::move(**result);
}

}  // namespace vevuru::account
