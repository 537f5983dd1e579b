// The connections a server holds open: at most so many of one client address, and below a total
// that keeps the process short of its limit of open files. When a new connection would pass the
// total, the connection that has waited longest for its next request is closed to make room, so
// that a new client is served rather than left waiting in the listen queue.
#pragma once

#include <atomic>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace vevuru::account {

class OpenConnections {
 public:
  // A connection as the table knows it. The table asks it to close from any thread; the
  // connection acts on its own strand.
  class Member {
   public:
    virtual ~Member() = default;
    // The address it comes from; set when the table takes it in.
    const std::string& client() const { return client_; }
    // Closes the connection if it still waits for a request.
    virtual void evict() = 0;
    // Closes the connection unless it is answering a request; then that answer is its last.
    virtual void stop() = 0;

   private:
    friend class OpenConnections;
    std::string client_;
    std::list<std::shared_ptr<Member>>::iterator all_;
    std::list<std::shared_ptr<Member>>::iterator idle_;
    bool isIdle_ = false;
  };

  OpenConnections(std::size_t perClient, std::size_t total);

  // Takes the connection in; false when its client has all it may have, when nothing can make
  // room for it, or once the server stops.
  bool admit(const std::shared_ptr<Member>& member, const std::string& client);
  // Once the connection has closed.
  void leave(Member& member);
  // The connection waits for its next request from now on, and may be evicted; false once the
  // server stops, when it should close instead.
  bool waiting(const std::shared_ptr<Member>& member);
  // Its next request has begun to arrive.
  void arriving(Member& member);
  // Takes no more connections and asks every open one to stop.
  void stop();
  bool stopping() const { return stopping_; }

  // How many connections a process allowed `openFiles` descriptors holds at the most: the rest
  // is kept for the database, the log and new clients.
  static std::size_t totalFor(std::size_t openFiles);

 private:
  void forgetIdle(Member& member);

  const std::size_t perClient_;
  const std::size_t total_;
  std::mutex mutex_;
  std::atomic<bool> stopping_{false};  // set under the mutex
  std::unordered_map<std::string, std::size_t> ofClient_;
  std::list<std::shared_ptr<Member>> all_;
  std::list<std::shared_ptr<Member>> idle_;  // the longest idle first
};

}  // namespace vevuru::account
