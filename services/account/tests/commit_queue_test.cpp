// The commit queue's groups and savepoints: the changes waiting at one moment are committed
// together, a change that fails undoes only itself, a group that cannot be committed fails every
// change in it, and each group is tidied after its changes. A group is held open by a change the
// test blocks, so that the next one gathers by construction.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "account/commit_queue.hpp"
#include "account/database.hpp"
#include "temp_dir.hpp"

namespace vevuru::account::testing {
namespace {

std::set<std::int64_t> values(const std::filesystem::path& file) {
  Database reader(file, Database::Access::ReadOnly);
  std::set<std::int64_t> found;
  auto row = reader.prepare("SELECT value FROM items");
  while (row.next()) found.insert(row.integer(0));
  return found;
}

class CommitQueueTest : public ::testing::Test {
 protected:
  CommitQueueTest() { db_.execute("CREATE TABLE items (value INTEGER)"); }

  std::filesystem::path file() const { return dir_.path() / "queue.db"; }
  // A change that inserts `value`, then throws when `fails`; its outcome is recorded by the group
  // it was finished in.
  CommitQueue::Change insert(std::int64_t value, bool fails = false) {
    return {[this, value, fails] {
              db_.prepare("INSERT INTO items (value) VALUES (?1)").bind(value).run();
              if (fails) throw std::runtime_error("refused");
            },
            [this, value](std::exception_ptr error) { finish(value, error); }};
  }
  // A change that inserts `value` and holds its group open until release_ is set, so that the
  // changes queued meanwhile gather into the next group; started_ is set once it holds.
  CommitQueue::Change holding(std::int64_t value) {
    return {[this, value] {
              db_.prepare("INSERT INTO items (value) VALUES (?1)").bind(value).run();
              started_.set_value();
              release_.get_future().wait();
            },
            [this, value](std::exception_ptr error) { finish(value, error); }};
  }
  void finish(std::int64_t value, std::exception_ptr error) {
    std::lock_guard lock(mutex_);
    outcomes_.push_back({value, groups_.load(), error != nullptr});
    changed_.notify_all();
  }
  // Until `count` changes have been finished.
  void waitForOutcomes(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return outcomes_.size() >= count; });
  }

  struct Outcome {
    std::int64_t value;
    int group;  // how many groups had ended when it was finished
    bool failed;
  };

  TempDir dir_;
  Database db_{file()};
  std::atomic<int> groups_{0};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Outcome> outcomes_;
  std::promise<void> started_;
  std::promise<void> release_;
};

TEST_F(CommitQueueTest, TheChangesWaitingAtOneMomentAreOneGroupAndAFailureUndoesOnlyItself) {
  {
    CommitQueue queue(db_, {.ended = [this] { ++groups_; }});
    // The first group: one change, held until the rest are queued.
    queue.queue(holding(1));
    started_.get_future().wait();
    queue.queue(insert(2));
    queue.queue(insert(3, true));
    queue.queue(insert(4));
    queue.queue(insert(5));
    release_.set_value();
    waitForOutcomes(5);
  }
  ASSERT_EQ(outcomes_.size(), 5u);
  EXPECT_EQ(groups_, 2) << "the held change, then the four queued behind it";
  for (const Outcome& outcome : outcomes_) {
    SCOPED_TRACE(outcome.value);
    EXPECT_EQ(outcome.group, outcome.value == 1 ? 1 : 2);
    EXPECT_EQ(outcome.failed, outcome.value == 3);
  }
  EXPECT_EQ(outcomes_[1].value, 2) << "finished in the order queued";
  EXPECT_EQ(outcomes_[4].value, 5);
  EXPECT_EQ(values(file()), (std::set<std::int64_t>{1, 2, 4, 5})) << "the refused change is undone";
}

TEST_F(CommitQueueTest, AGroupThatCannotBeCommittedFailsEveryChangeInIt) {
  std::promise<void> started;
  std::promise<void> release;
  {
    CommitQueue queue(db_, {.ended = [this] { ++groups_; }});
    queue.queue({[&] {
                   started.set_value();
                   release.get_future().wait();
                 },
                 [this](std::exception_ptr error) { finish(1, error); }});
    started.get_future().wait();
    queue.queue(insert(2));
    // A failure that ends the whole transaction: its savepoint is gone with it.
    queue.queue({[this] {
                   db_.execute("ROLLBACK");
                   throw std::runtime_error("the transaction ended");
                 },
                 [this](std::exception_ptr error) { finish(3, error); }});
    queue.queue(insert(4));
    release.set_value();
    waitForOutcomes(4);
    // The next group is committed as usual.
    queue.queue(insert(5));
    waitForOutcomes(5);
  }
  ASSERT_EQ(outcomes_.size(), 5u);
  for (const Outcome& outcome : outcomes_) {
    SCOPED_TRACE(outcome.value);
    EXPECT_EQ(outcome.failed, outcome.value >= 2 && outcome.value <= 4);
  }
  EXPECT_EQ(outcomes_[1].group, 2);
  EXPECT_EQ(outcomes_[3].group, 2);
  EXPECT_EQ(outcomes_[4].group, 3);
  const std::set<std::int64_t> kept = values(file());
  EXPECT_EQ(kept.count(2) + kept.count(4), 0u) << "nothing of the failed group is on disk";
  EXPECT_EQ(kept.count(5), 1u);
}

TEST_F(CommitQueueTest, EachGroupIsTidiedAfterItsChangesAndATidyThatFailsUndoesOnlyItself) {
  struct Tidy {
    std::size_t changes;  // what the queue said the group held
    std::int64_t seen;    // the items the tidy found, its group's among them
  };
  std::vector<Tidy> tidies;
  {
    CommitQueue queue(db_,
                      {.tidy =
                           [&, this](std::size_t changes) {
                             auto row = db_.prepare("SELECT COUNT(*) FROM items");
                             row.next();
                             tidies.push_back({changes, row.integer(0)});
                             const auto value = static_cast<std::int64_t>(100 + tidies.size());
                             db_.prepare("INSERT INTO items (value) VALUES (?1)").bind(value).run();
                             if (tidies.size() == 2) throw std::runtime_error("untidy");
                           },
                       .ended = [this] { ++groups_; }});
    queue.queue(holding(1));
    started_.get_future().wait();
    queue.queue(insert(2));
    queue.queue(insert(3));
    release_.set_value();
    waitForOutcomes(3);
  }
  ASSERT_EQ(tidies.size(), 2u) << "one for each group";
  EXPECT_EQ(tidies[0].changes, 1u);
  EXPECT_EQ(tidies[0].seen, 1) << "after the group's change";
  EXPECT_EQ(tidies[1].changes, 2u);
  EXPECT_EQ(tidies[1].seen, 4) << "after the group's changes and the first tidy";
  for (const Outcome& outcome : outcomes_) EXPECT_FALSE(outcome.failed) << outcome.value;
  EXPECT_EQ(values(file()), (std::set<std::int64_t>{1, 2, 3, 101}))
      << "the first tidy on disk with its group, the second undone without its group";
}

}  // namespace
}  // namespace vevuru::account::testing
