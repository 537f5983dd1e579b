#include "account/commit_queue.hpp"

#include "account/process_limits.hpp"

namespace vevuru::account {

CommitQueue::CommitQueue(Database& db, std::function<void()> ended)
    : db_(db), ended_(std::move(ended)), thread_([this] { work(); }) {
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

void CommitQueue::commit(std::vector<Change>& group) {
  std::vector<std::exception_ptr> refusals(group.size());
  std::exception_ptr failure;  // of the group: nothing of it is on disk
  try {
    Transaction transaction(db_);
    for (std::size_t i = 0; i < group.size(); ++i) {
      db_.prepare("SAVEPOINT change").run();
      try {
        group[i].apply();
      } catch (...) {
        refusals[i] = std::current_exception();
        // A rollback that fails, or an error that ended the whole transaction, fails the group.
        db_.prepare("ROLLBACK TO change").run();
      }
      db_.prepare("RELEASE change").run();
    }
    transaction.commit();
  } catch (...) {
    failure = std::current_exception();
  }
  ended_();
  for (std::size_t i = 0; i < group.size(); ++i) group[i].finish(failure ? failure : refusals[i]);
}

}  // namespace vevuru::account
