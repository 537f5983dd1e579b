#include "account/answer_log.hpp"

#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "account/process_limits.hpp"

namespace vevuru::account {
namespace {

constexpr std::size_t kMostWaiting = 1 << 20;
// After each write the thread lets lines gather for this long, so that a busy service makes few
// writes and wakes it seldom.
constexpr auto kGathering = std::chrono::milliseconds(10);

void writeAll(const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t written = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // a log that cannot be written does not stop the service
    done += static_cast<std::size_t>(written);
  }
}

}  // namespace

AnswerLog::AnswerLog() : thread_([this] { work(); }) { nameThread(thread_, "log"); }

AnswerLog::~AnswerLog() {
  {
    std::lock_guard lock(mutex_);
    finishing_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void AnswerLog::add(const std::string& line) {
  bool first = false;  // the thread waits only while nothing is queued
  {
    std::lock_guard lock(mutex_);
    if (waiting_.size() + line.size() > kMostWaiting) {
      ++dropped_;
      return;
    }
    first = waiting_.empty();
    waiting_ += line;
  }
  if (first) wake_.notify_one();
}

void AnswerLog::work() {
  for (std::string text;;) {
    std::size_t dropped = 0;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return finishing_ || !waiting_.empty(); });
      if (waiting_.empty()) return;
      text.swap(waiting_);
      std::swap(dropped, dropped_);
    }
    if (dropped > 0) {
      text += "account-service: " + std::to_string(dropped) + " log lines dropped\n";
    }
    writeAll(text);
    text.clear();
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, kGathering, [&] { return finishing_; });
  }
}

}  // namespace vevuru::account
