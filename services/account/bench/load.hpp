// Load on an HTTP server over loopback, all on a few threads: kept-alive connections that repeat
// one request as fast as they are answered, and hostile connections that only hold the server's
// resources.
#pragma once

// Asio's awaitable.hpp uses std::exchange without including <utility> itself.
#include <utility>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

namespace vevuru::account::bench {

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
// its cycle's requests and reading their answers for `duration`, driven by `threads` threads.
Tally drive(const boost::asio::ip::tcp::endpoint& server, const std::vector<Cycle>& cycles,
            std::chrono::milliseconds duration, unsigned threads);

// While it lives: `tricklers` connections that send a request head one byte a second and never
// finish it (a connection the server closes is opened again), and `idlers` kept-alive connections
// that send a request every four seconds and otherwise wait. Spread over source addresses so that
// the server's cap per client admits them all.
class HostileCrowd {
 public:
  HostileCrowd(const boost::asio::ip::tcp::endpoint& server, std::size_t tricklers,
               std::size_t idlers);
  ~HostileCrowd();
  HostileCrowd(const HostileCrowd&) = delete;
  HostileCrowd& operator=(const HostileCrowd&) = delete;

  // How many of its connections are open now.
  std::size_t open() const { return open_; }

 private:
  boost::asio::io_context io_;
  std::atomic<std::size_t> open_{0};
  std::vector<std::thread> threads_;
};

// The floor the service is measured against: the same library alone, answering every request
// with one fixed body, with TCP_NODELAY, on as many threads as the service has.
class BareServer {
 public:
  explicit BareServer(std::string body);
  ~BareServer();
  BareServer(const BareServer&) = delete;
  BareServer& operator=(const BareServer&) = delete;

  boost::asio::ip::tcp::endpoint endpoint() const { return acceptor_.local_endpoint(); }

 private:
  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::string body_;
  std::vector<std::thread> threads_;
};

}  // namespace vevuru::account::bench
