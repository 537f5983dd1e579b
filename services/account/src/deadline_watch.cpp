/*
 * Times out sockets on a shared tick. Each Deadline puts an entry on the watch's list, and after()
 * and never() arm it. run() wakes every kTick, and check() posts a cancellation to the executor of
 * each socket whose deadline has passed, which cancels its pending operations and makes passed()
 * true. A deadline is therefore noticed up to one tick late.
 */
#include "account/deadline_watch.hpp"

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace vevuru::account {

namespace {

// The largest count, which no reading of the clock reaches, so an entry armed with it never
// passes.
constexpr DeadlineWatch::Clock::rep kNever =
    DeadlineWatch::Clock::time_point::max().time_since_epoch().count();

}  // namespace

// Shared by the connection and the cancellations posted for it: one still queued when the
// connection ends finds its socket gone.
struct DeadlineWatch::Entry {
  boost::asio::ip::tcp::socket* socket;
  std::atomic<Clock::rep> deadline{kNever};
  std::atomic<std::uint64_t> arming{0};  // which arming a cancellation was made for
  bool passed = false;
};

DeadlineWatch::Deadline::Deadline(DeadlineWatch& watch, boost::asio::ip::tcp::socket& socket)
    : watch_(watch) {
  auto entry = std::make_shared<Entry>();
  entry->socket = &socket;
  std::lock_guard lock(watch_.mutex_);
  entry_ = watch_.entries_.insert(watch_.entries_.end(), std::move(entry));
}

DeadlineWatch::Deadline::~Deadline() {
  std::lock_guard lock(watch_.mutex_);
  (*entry_)->socket = nullptr;
  watch_.entries_.erase(entry_);
}

void DeadlineWatch::Deadline::after(Clock::duration wait) {
  arm((Clock::now() + wait).time_since_epoch().count());
}

void DeadlineWatch::Deadline::never() { arm(kNever); }

void DeadlineWatch::Deadline::arm(Clock::rep deadline) {
  Entry& entry = **entry_;
  // The arming count rises before the deadline changes, so a cancellation already posted for an
  // earlier arming finds a different count and does nothing.
  ++entry.arming;
  entry.passed = false;
  entry.deadline = deadline;
}

bool DeadlineWatch::Deadline::passed() const { return (*entry_)->passed; }

Task<void> DeadlineWatch::run() {
  boost::asio::steady_timer tick(co_await boost::asio::this_coro::executor);
  for (;;) {
    tick.expires_after(kTick);
    co_await tick.async_wait(boost::asio::use_awaitable);
    check();
  }
}

void DeadlineWatch::check() {
  const Clock::rep now = Clock::now().time_since_epoch().count();
  std::lock_guard lock(mutex_);
  for (const std::shared_ptr<Entry>& entry : entries_) {
    if (entry->deadline > now) continue;
    // Reset under the lock, so one passing posts one cancellation rather than one per tick.
    entry->deadline = kNever;
    const std::uint64_t arming = entry->arming;
    boost::asio::post(entry->socket->get_executor(), [entry, arming] {
      if (!entry->socket || entry->arming != arming) return;
      entry->passed = true;
      boost::system::error_code ignored;
      entry->socket->cancel(ignored);
    });
  }
}

}  // namespace vevuru::account
