// Load on an HTTP server over loopback beside what the load generator of the tests drives:
// hostile connections that only hold the server's resources, and the bare server the service is
// measured against.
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

#include "load_generator.hpp"

namespace vevuru::account::bench {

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
