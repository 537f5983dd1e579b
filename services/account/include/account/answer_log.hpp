// The log of answers, one line each, written to standard error by a thread of its own: the
// connection threads only queue their lines. A file takes one writer at a time, so lines written
// by the connection threads themselves had them wait for each other, and for whichever of them the
// system had paused while it held the file.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

namespace vevuru::account {

class AnswerLog {
 public:
  AnswerLog();
  // Writes what is queued, then ends the thread.
  ~AnswerLog();
  AnswerLog(const AnswerLog&) = delete;
  AnswerLog& operator=(const AnswerLog&) = delete;

  // Queues one line, which ends in a newline. Past a bound of what waits to be written, lines
  // are dropped and counted rather than letting a log that cannot keep up hold a connection.
  void add(const std::string& line);

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::string waiting_;
  std::size_t dropped_ = 0;
  bool finishing_ = false;
  std::thread thread_;
};

}  // namespace vevuru::account
