#include "account/http_server.hpp"

#include <chrono>
#include <cstdint>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "account/process_limits.hpp"
#include "account/validation.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/serializer.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

namespace vevuru::account {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
using asio::ip::tcp;
using boost::system::error_code;
using namespace std::chrono_literals;

using SteadyClock = std::chrono::steady_clock;
using PlainStream = beast::tcp_stream;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

// The limits' head deadline is counted from a request's first byte (for a connection's first
// request, from the connection's opening, or from its TLS handshake); a body gets as long again
// and a second more for each kSlowestBytesPerSecond it declares, and so does the writing of an
// answer.
constexpr std::size_t kSlowestBytesPerSecond = 16 * 1024;
constexpr std::size_t kRequestsPerConnection = 1000;
constexpr std::uint32_t kHeaderLimit = 16 * 1024;
constexpr std::size_t kReadChunk = 4096;
// How long to wait before accepting again when the process is out of file descriptors.
constexpr auto kAcceptRetry = 100ms;

auto failing(error_code& ec) { return asio::redirect_error(asio::use_awaitable, ec); }

std::chrono::milliseconds transferDeadline(const Limits& limits, std::size_t bytes) {
  return limits.headDeadline + std::chrono::seconds(bytes / kSlowestBytesPerSecond);
}

// The answer a failed read of a request gets; nothing when the client went away or broke the
// transport, which leaves no one to answer.
std::optional<http::status> refusalFor(const error_code& ec) {
  if (ec == http::error::header_limit) return http::status::request_header_fields_too_large;
  if (ec == http::error::body_limit) return http::status::payload_too_large;
  if (ec == http::error::end_of_stream || ec == http::error::partial_message) return std::nullopt;
  if (ec.category() == http::make_error_code(http::error::bad_method).category()) {
    return http::status::bad_request;
  }
  return std::nullopt;
}

// One line per answer: the method, the path without its query, and the status. Nothing else of a
// request is logged.
std::string answerLine(const HttpRequest* request, unsigned status) {
  std::string line =
      request ? std::string(request->method_string()) + " " + std::string(pathOf(request->target()))
              : std::string("- -");
  return line + " " + std::to_string(status) + "\n";
}

void logEscape(std::exception_ptr error) {
  if (!error) return;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    std::cerr << "account-service: a connection failed: " << e.what() << std::endl;
  }
}

// Ends the sending half, so that a plain connection's client sees the end of the answer.
void endSending(tcp::socket& socket) {
  error_code ignored;
  socket.shutdown(tcp::socket::shutdown_send, ignored);
}

// Whether the head frames its body in a way that this server does not read: any transfer coding
// but "chunked" alone, or one in an HTTP/1.0 request (RFC 9112 sections 6.1 and 6.3). Where such
// a request ends cannot be told, so its refusal is the connection's last answer.
bool unknownFraming(const http::request_header<>& head) {
  const auto [first, last] = head.equal_range(http::field::transfer_encoding);
  if (first == last) return false;
  return head.version() < 11 || std::next(first) != last ||
         !beast::iequals(first->value(), "chunked");
}

asio::ssl::context tlsContext(const TlsFiles& files) {
  asio::ssl::context context(asio::ssl::context::tls_server);
  context.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                      asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                      asio::ssl::context::no_tlsv1_1);
  error_code ec;
  context.use_certificate_chain_file(files.certificate, ec);
  if (!ec) context.use_private_key_file(files.privateKey, asio::ssl::context::pem, ec);
  if (ec) {
    throw std::runtime_error("cannot use the TLS certificate " + files.certificate.string() +
                             " with its key");
  }
  return context;
}

}  // namespace

// One connection: its stream, the timer of the arrival of its next request and what it is doing,
// shared with the closes that the table of open connections posts to its strand, where all of it
// runs. Beast's timeouts, on the stream, bound what ends in closing the connection (a handshake,
// a wait between requests, the writing of an answer); they close the socket when they pass, which
// leaves no way to answer 408, so the arrival of a request is timed by a timer of its own, which
// only cancels what the connection waits for.
template <class Stream>
class HttpServer::Connection final : public OpenConnections::Member,
                                     public std::enable_shared_from_this<Connection<Stream>> {
 public:
  enum class Phase { Arriving, Waiting, Answering, Ended };

  template <class... TransportArguments>
  explicit Connection(tcp::socket socket, TransportArguments&... arguments)
      : stream(beast::tcp_stream(std::move(socket)), arguments...),
        arrival_(stream.get_executor()) {}

  Stream stream;
  Phase phase = Phase::Arriving;

  beast::tcp_stream& transport() { return beast::get_lowest_layer(stream); }

  // The request now awaited must have arrived by `deadline`; past it, what the connection waits
  // for is cancelled and the request is late.
  void expectBy(SteadyClock::time_point deadline) {
    late_ = false;
    armed_ = true;
    arrival_.expires_at(deadline);
    arrival_.async_wait([self = this->shared_from_this(), arming = ++armings_](error_code ec) {
      if (ec || self->armings_ != arming) return;
      self->late_ = true;
      self->cancel();
    });
  }
  // The request awaited is all there (or will not come).
  void arrived() {
    if (!std::exchange(armed_, false)) return;
    ++armings_;
    arrival_.cancel();
  }
  bool late() const { return late_; }
  // Whether the table closed it, to make room or because the server stops.
  bool closed() const { return closed_; }

  void evict() override {
    onStrand([](Connection& c) {
      if (c.phase == Phase::Waiting) c.close();
    });
  }
  void stop() override {
    onStrand([](Connection& c) {
      if (c.phase == Phase::Waiting || c.phase == Phase::Arriving) c.close();
    });
  }

 private:
  template <class Act>
  void onStrand(Act act) {
    asio::post(stream.get_executor(), [self = this->shared_from_this(), act] { act(*self); });
  }
  void cancel() {
    error_code ignored;
    transport().socket().cancel(ignored);
  }
  void close() {
    closed_ = true;
    arrived();
    cancel();
  }

  asio::steady_timer arrival_;
  std::uint64_t armings_ = 0;  // which arming of the timer is the live one
  bool armed_ = false;
  bool late_ = false;
  bool closed_ = false;
};

HttpServer::HttpServer(const Options& options, const Router& router)
    : options_(options),
      limits_(options.limits),
      router_(router),
      connections_(limits_.connectionsPerClient, limits_.connections > 0
                                                     ? limits_.connections
                                                     : OpenConnections::totalFor(openFileLimit())),
      io_(static_cast<int>(limits_.ioThreads)),
      acceptor_(asio::make_strand(io_)) {
  if (options.tls) tls_.emplace(tlsContext(*options.tls));
}

std::string HttpServer::bind() {
  error_code ec;
  tcp::endpoint endpoint;
  const auto address = asio::ip::make_address(options_.host, ec);
  if (!ec) {
    endpoint = {address, static_cast<unsigned short>(options_.port)};
  } else {
    tcp::resolver resolver(io_);
    const auto found = resolver.resolve(options_.host, std::to_string(options_.port), ec);
    if (!ec && !found.empty()) endpoint = *found.begin();
  }
  if (!ec) acceptor_.open(endpoint.protocol(), ec);
  // Not SO_REUSEPORT: a second service must fail to start, not share the port unnoticed.
  if (!ec) acceptor_.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor_.bind(endpoint, ec);
  if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    throw std::runtime_error("cannot listen on " + options_.host + ":" +
                             std::to_string(options_.port));
  }
  return std::string(tls_ ? "https" : "http") + "://" + options_.host + ":" +
         std::to_string(acceptor_.local_endpoint().port());
}

void HttpServer::run() {
  asio::co_spawn(acceptor_.get_executor(), accept(), logEscape);
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < limits_.ioThreads; ++i) {
    nameThread(threads.emplace_back([this] { io_.run(); }), "io");
  }
  for (auto& thread : threads) thread.join();
}

void HttpServer::stop() {
  asio::post(acceptor_.get_executor(), [this] {
    error_code ignored;
    acceptor_.close(ignored);
  });
  // Each connection learns of the stop on its own strand, where what it does is known for sure;
  // run() returns once the last has ended.
  connections_.stop();
}

Task<void> HttpServer::accept() {
  asio::steady_timer pause(acceptor_.get_executor());
  while (acceptor_.is_open()) {
    error_code ec;
    // The new connection's own strand.
    tcp::socket socket = co_await acceptor_.async_accept(asio::make_strand(io_), failing(ec));
    if (ec == asio::error::operation_aborted) co_return;
    if (ec) {
      // Out of file descriptors, most likely: connections that end will free some.
      pause.expires_after(kAcceptRetry);
      co_await pause.async_wait(failing(ec));
      continue;
    }
    socket.set_option(tcp::no_delay(true), ec);
    // So that an answer can be written at once where the socket takes it (below).
    socket.non_blocking(true, ec);
    const tcp::endpoint peer = socket.remote_endpoint(ec);
    if (ec) continue;
    if (tls_) {
      open<TlsStream>(std::move(socket), peer.address().to_string(), *tls_);
    } else {
      open<PlainStream>(std::move(socket), peer.address().to_string());
    }
  }
}

template <class Stream, class... TransportArguments>
void HttpServer::open(tcp::socket socket, const std::string& client,
                      TransportArguments&... arguments) {
  auto connection = std::make_shared<Connection<Stream>>(std::move(socket), arguments...);
  if (!connections_.admit(connection, client)) return;  // the socket closes as it goes
  const auto executor = connection->stream.get_executor();
  asio::co_spawn(executor, serve(std::move(connection)), logEscape);
}

template <class Stream>
Task<void> HttpServer::serve(std::shared_ptr<Connection<Stream>> connection) {
  struct Leave {
    HttpServer& server;
    Connection<Stream>& connection;
    ~Leave() {
      connection.phase = Connection<Stream>::Phase::Ended;
      connection.arrived();
      server.connections_.leave(connection);
      error_code ignored;
      connection.transport().socket().close(ignored);
    }
  } leave{*this, *connection};
  error_code ec;
  if constexpr (std::is_same_v<Stream, TlsStream>) {
    connection->transport().expires_after(limits_.headDeadline);
    co_await connection->stream.async_handshake(asio::ssl::stream_base::server, failing(ec));
    connection->transport().expires_never();
    if (ec || connection->closed()) co_return;
  }
  co_await converse(*connection);
  if constexpr (std::is_same_v<Stream, TlsStream>) {
    connection->transport().expires_after(limits_.lingerLimit);
    co_await connection->stream.async_shutdown(failing(ec));
  } else {
    endSending(connection->transport().socket());
  }
}

template <class Stream>
Task<void> HttpServer::converse(Connection<Stream>& connection) {
  using Phase = typename Connection<Stream>::Phase;
  beast::flat_buffer buffer;
  // The first request's head is due this long after the connection opened (or its TLS handshake).
  connection.expectBy(SteadyClock::now() + limits_.headDeadline);
  for (std::size_t served = 0; served < kRequestsPerConnection; ++served) {
    error_code ec;
    if (buffer.size() == 0) {
      // Waiting for a request, the connection may be closed to make room for a new one. Kept
      // alive, it waits a little for its next request, then closes quietly.
      connection.phase = Phase::Waiting;
      if (!connections_.waiting(connection.shared_from_this())) co_return;
      if (served > 0) connection.transport().expires_after(limits_.idleLimit);
      const std::size_t received =
          co_await connection.stream.async_read_some(buffer.prepare(kReadChunk), failing(ec));
      buffer.commit(received);
      connection.transport().expires_never();
      connections_.arriving(connection);
      connection.phase = Phase::Arriving;
      if (connection.closed() || (ec && !connection.late())) co_return;
    }
    http::request_parser<http::string_body> parser;
    parser.header_limit(kHeaderLimit);
    parser.body_limit(kMaxBodyBytes);
    // What has come already goes to the parser at once: most requests come whole, and then
    // nothing waits or is timed.
    const auto parseReceived = [&] {
      if (buffer.size() == 0) return;
      buffer.consume(parser.put(buffer.data(), ec));
      if (ec == http::error::need_more) ec = {};
    };
    if (!ec) parseReceived();  // the head only: the parser is not eager yet
    if (!ec && !parser.is_header_done()) {
      if (served > 0) connection.expectBy(SteadyClock::now() + limits_.headDeadline);
      co_await http::async_read_header(connection.stream, buffer, parser, failing(ec));
    }
    // Refused at its head, before its body is read: the refusal is the connection's last answer.
    const bool refused = !ec && (unknownFraming(parser.get()) || !wellAddressed(parser.get()));
    if (!ec && !refused && parser.get()[http::field::expect] == "100-continue" &&
        parser.get().version() == 11) {
      http::response<http::empty_body> goOn{http::status::continue_, 11};
      co_await http::async_write(connection.stream, goOn, failing(ec));
    }
    if (!ec && !refused && !parser.is_done()) {
      parser.eager(true);
      parseReceived();
    }
    if (!ec && !refused && !parser.is_done()) {
      connection.expectBy(
          SteadyClock::now() +
          transferDeadline(limits_, parser.content_length().value_or(kMaxBodyBytes)));
      co_await http::async_read(connection.stream, buffer, parser, failing(ec));
    }
    connection.arrived();
    if (ec || refused) {
      if (connection.closed()) co_return;
      const std::optional<http::status> status = connection.late() ? http::status::request_timeout
                                                 : refused         ? http::status::bad_request
                                                                   : refusalFor(ec);
      // A body over the cap is refused as soon as its head declares it: the head is all there.
      const bool headRead = parser.is_header_done() || ec == http::error::body_limit;
      if (status) co_await refuse(connection, *status, headRead ? &parser.get() : nullptr);
      co_return;
    }

    // In flight from here: the request is answered even if the server stops meanwhile.
    connection.phase = Phase::Answering;
    const HttpRequest request = parser.release();
    HttpResponse response = co_await router_.serve(request, connection.client());
    response.keep_alive(request.keep_alive() && !connections_.stopping() &&
                        served + 1 < kRequestsPerConnection);
    http::serializer<false, http::string_body> answer(response);
    if constexpr (std::is_same_v<Stream, PlainStream>) {
      // What the socket takes at once is written without waiting, and without a timer.
      while (!ec && !answer.is_done()) {
        http::write_some(connection.transport().socket(), answer, ec);
      }
      if (ec == asio::error::would_block) ec = {};
    }
    if (!ec && !answer.is_done()) {
      // A client that does not read its answer loses the connection.
      connection.transport().expires_after(transferDeadline(limits_, response.body().size()));
      co_await http::async_write(connection.stream, answer, failing(ec));
      connection.transport().expires_never();
    }
    log_.add(answerLine(&request, response.result_int()));
    if (ec || !response.keep_alive()) co_return;
  }
}

template <class Stream>
Task<void> HttpServer::refuse(Connection<Stream>& connection, http::status status,
                              const HttpRequest* request) {
  HttpResponse response = router_.refusal(status, request);
  response.keep_alive(false);
  connection.transport().expires_after(limits_.lingerLimit);
  error_code ec;
  co_await http::async_write(connection.stream, response, failing(ec));
  log_.add(answerLine(request, response.result_int()));
  if (ec) co_return;
  if constexpr (std::is_same_v<Stream, PlainStream>) {
    // What the client still sends is read and dropped for a moment: closing with it unread would
    // reset the connection, and the client could lose the refusal before reading it. Over TLS,
    // the closing handshake that follows does the same.
    endSending(connection.transport().socket());
    char discard[kReadChunk];
    while (!ec) co_await connection.stream.async_read_some(asio::buffer(discard), failing(ec));
  }
}

}  // namespace vevuru::account
