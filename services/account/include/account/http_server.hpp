// HTTP/1.1, over TLS when a certificate is given, on Boost.Beast: a few threads serve every
// connection, so that a connection waiting for its client costs memory, not a thread. Deadlines
// close connections that are slow to send a request or idle too long, caps bound the connections
// of one client address and of all together, and pipelined requests are answered in order.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "account/answer_log.hpp"
#include "account/http.hpp"
#include "account/open_connections.hpp"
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
  // Serves on the limits' I/O threads until stop() and every connection has ended.
  void run();
  // Takes no more connections, closes those that wait for a request and lets each request in
  // flight be answered as its connection's last. Safe to call from any thread.
  void stop();

 private:
  template <class Stream>
  class Connection;

  Task<void> accept();
  // Takes the connection in, or closes it when the caps leave no room.
  template <class Stream, class... TransportArguments>
  void open(boost::asio::ip::tcp::socket socket, const std::string& client,
            TransportArguments&... arguments);
  template <class Stream>
  Task<void> serve(std::shared_ptr<Connection<Stream>> connection);
  template <class Stream>
  Task<void> converse(Connection<Stream>& connection);
  template <class Stream>
  Task<void> refuse(Connection<Stream>& connection, http::status status,
                    const HttpRequest* request);

  const Options& options_;
  const Limits& limits_;
  const Router& router_;
  AnswerLog log_;
  OpenConnections connections_;
  // Declared after what the connections use: destroying it ends the connections still open.
  boost::asio::io_context io_;
  std::optional<boost::asio::ssl::context> tls_;
  boost::asio::ip::tcp::acceptor acceptor_;
};

}  // namespace vevuru::account
