#include "account/commit_queue.hpp"

#include <iostream>

#include "account/process_limits.hpp"

namespace vevuru::account {
namespace {

// What a failure says, for the log.
std::string whatOf(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "an unknown error";
  }
}

}  // namespace

CommitQueue::CommitQueue(Database& db, Hooks hooks)
    : db_(db), hooks_(std::move(hooks)), thread_([this] { work(); }) {
  nameThread(thread_, "commits");
}

CommitQueue::~CommitQueue() {
  {
    std::lock_guard lock(mutex_);
    finishing_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void CommitQueue::queue(Change change) {
  {
    std::lock_guard lock(mutex_);
    waiting_.push_back(std::move(change));
  }
  wake_.notify_one();
}

void CommitQueue::work() {
  for (;;) {
    std::vector<Change> group;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return finishing_ || !waiting_.empty(); });
      if (waiting_.empty()) return;
      group.swap(waiting_);
    }
    commit(group);
  }
}

std::exception_ptr CommitQueue::undoable(const std::function<void()>& work) {
  std::exception_ptr thrown;
  db_.prepare("SAVEPOINT change").run();
  try {
    work();
  } catch (...) {
    thrown = std::current_exception();
    // A rollback that fails, or an error that ended the whole transaction, fails the group.
    db_.prepare("ROLLBACK TO change").run();
  }
  db_.prepare("RELEASE change").run();
  return thrown;
}

void CommitQueue::commit(std::vector<Change>& group) {
  std::vector<std::exception_ptr> refusals(group.size());
  std::exception_ptr failure;  // of the group: nothing of it is on disk
  try {
    Transaction transaction(db_);
    for (std::size_t i = 0; i < group.size(); ++i) refusals[i] = undoable(group[i].apply);
    if (const std::exception_ptr untidy = undoable([&] { hooks_.tidy(group.size()); })) {
      // What it left is left to the groups that follow.
      std::cerr << "account-service: tidying after a commit failed: " << whatOf(untidy)
                << std::endl;
    }
    transaction.commit();
  } catch (...) {
    failure = std::current_exception();
  }
  hooks_.ended();
  for (std::size_t i = 0; i < group.size(); ++i) group[i].finish(failure ? failure : refusals[i]);
}

}  // namespace vevuru::account
