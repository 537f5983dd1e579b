// HTTP/1.1, over TLS when a certificate is given, on Boost.Beast: a few threads serve every
// connection, so that a connection waiting for its client costs memory, not a thread. Deadlines
// close connections that are slow to send a request or idle too long, a cap bounds the
// connections of one client address, and pipelined requests are answered in order.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "account/deadline_watch.hpp"
#include "account/http.hpp"
#include "account/options.hpp"
#include "account/router.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

namespace vevuru::account {

class HttpServer {
 public:
  // Throws std::runtime_error when the TLS certificate or its key cannot be used.
  HttpServer(const Options& options, const Router& router);

  // Listens; gives the address to reach it at, e.g. "http://127.0.0.1:47821".
  std::string bind();
  // Serves on one thread per processor until stop() and the requests in flight are answered.
  void run();
  // Takes no more connections and lets run() return once no request is in flight. Safe to call
  // from any thread.
  void stop();

 private:
  // The connections of each client address; a slot is one connection's share.
  class ClientConnections {
   public:
    class Slot {
     public:
      Slot(ClientConnections& owner, std::string client) : owner_(&owner), client_(client) {}
      Slot(Slot&& other) noexcept
          : owner_(std::exchange(other.owner_, nullptr)), client_(std::move(other.client_)) {}
      Slot& operator=(Slot&&) = delete;
      ~Slot();
      const std::string& client() const { return client_; }

     private:
      ClientConnections* owner_;
      std::string client_;
    };

    // A slot for one more connection of the client, or nothing when it has all it may have.
    std::optional<Slot> admit(const std::string& client);

   private:
    std::mutex mutex_;
    std::unordered_map<std::string, std::size_t> open_;
  };

  Task<void> accept();
  Task<void> serve(boost::asio::ip::tcp::socket socket, ClientConnections::Slot slot);
  template <class Stream>
  Task<void> converse(Stream& stream, DeadlineWatch::Deadline& deadline, const std::string& client);
  template <class Stream>
  Task<void> refuse(Stream& stream, DeadlineWatch::Deadline& deadline, http::status status,
                    const HttpRequest* request);

  // A request is in flight from when it has been read until its answer is written. Gives false
  // when the service is stopping, so that the answer is the connection's last.
  bool beginRequest();
  void endRequest();

  const Options& options_;
  const Router& router_;
  ClientConnections clients_;
  DeadlineWatch watch_;
  std::atomic<bool> stopping_{false};
  std::atomic<std::size_t> inFlight_{0};
  // Declared after what the connections use: destroying it ends the connections still open.
  boost::asio::io_context io_;
  std::optional<boost::asio::ssl::context> tls_;
  boost::asio::ip::tcp::acceptor acceptor_;
};

}  // namespace vevuru::account
