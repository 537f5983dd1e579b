// The deadlines of every open connection, checked a few times a second by one timer, so that
// arming a deadline costs a store and not a timer of its own. When a connection's deadline
// passes, what it waits for is cancelled on its own strand; the connection stays open, so that it
// can still carry an answer such as a 408.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>

#include "account/http.hpp"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/ip/tcp.hpp>

namespace vevuru::account {

class DeadlineWatch {
 public:
  using Clock = std::chrono::steady_clock;

  // How far past a deadline the watch may notice it.
  static constexpr auto kTick = std::chrono::milliseconds(250);

 private:
  struct Entry;

 public:
  // One connection's deadline, from its first to its last operation. Everything but the watch's
  // own checks runs on the connection's strand, the socket's executor.
  class Deadline {
   public:
    Deadline(DeadlineWatch& watch, boost::asio::ip::tcp::socket& socket);
    ~Deadline();
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    // The operations started from now on are cancelled once `wait` has passed.
    void after(Clock::duration wait);
    void never();
    // Whether the deadline armed last has passed and cancelled what the connection waited for.
    bool passed() const;

   private:
    // A new arming, at the clock's count `deadline`: a cancellation made for an earlier one is
    // dropped.
    void arm(Clock::rep deadline);

    DeadlineWatch& watch_;
    std::list<std::shared_ptr<Entry>>::iterator entry_;
  };

  // Checks the deadlines until the service stops; spawned once on the server's executor.
  Task<void> run();

 private:
  void check();

  std::mutex mutex_;
  std::list<std::shared_ptr<Entry>> entries_;
};

}  // namespace vevuru::account
