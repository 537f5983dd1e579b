// Load on an HTTP server over loopback, all on a few threads: kept-alive connections that repeat
// a cycle of requests as fast as they are answered, each from a test client address of its own.
#pragma once

// Asio's awaitable.hpp uses std::exchange without including <utility> itself.
#include <utility>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

namespace vevuru::account::testing {

// Milliseconds from `start` until now, on the clock the load is timed by.
double millisSince(std::chrono::steady_clock::time_point start);

// One request of a connection's cycle and whether it counts as a read or a write.
struct Exchange {
  std::string request;
  bool write = false;
};
// What one connection sends, in turn, again and again.
using Cycle = std::vector<Exchange>;

struct Tally {
  std::size_t answers = 0;   // answers with a 2xx status
  std::size_t failures = 0;  // other answers, and connections lost
  double seconds = 0;
  std::vector<double> readMillis;  // from a request's first byte sent to its answer read
  std::vector<double> writeMillis;
  double perSecond() const { return answers / seconds; }
};

// One kept-alive connection per cycle, the n-th from the n-th test client address, each sending
// its cycle's requests and reading their answers for `duration`, or until `done` is set when it is
// given, driven by `threads` threads.
Tally drive(const boost::asio::ip::tcp::endpoint& server, const std::vector<Cycle>& cycles,
            std::chrono::milliseconds duration, unsigned threads,
            const std::atomic<bool>* done = nullptr);

// What one request sent at once with others got: its status (0 when no answer came) and the time
// from its sending to its answer.
struct Answered {
  int status = 0;
  double millis = 0;
};

// Opens one connection per request, the n-th from the test client address `firstClient + n`,
// and once all are open sends every request at once; gives each its answer, in their order.
std::vector<Answered> sendAtOnce(const boost::asio::ip::tcp::endpoint& server,
                                 const std::vector<std::string>& requests, std::size_t firstClient,
                                 unsigned threads);

// Opens `socket` to the server from `from` (any 127.x.y.z), without Nagle's delay; false when
// that fails.
boost::asio::awaitable<bool> connectFrom(boost::asio::ip::tcp::socket& socket,
                                         const boost::asio::ip::tcp::endpoint& server,
                                         const std::string& from);

}  // namespace vevuru::account::testing
