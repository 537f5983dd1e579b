#include "account/http_server.hpp"

#include <unistd.h>

#include <chrono>
#include <exception>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "account/process_limits.hpp"
#include "account/validation.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

namespace vevuru::account {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
using asio::ip::tcp;
using boost::system::error_code;
using namespace std::chrono_literals;

using TlsStream = beast::ssl_stream<tcp::socket>;
using Deadline = DeadlineWatch::Deadline;

// More connections than a household or an office behind one address keeps open; the excess of a
// client that opens more is refused at once.
constexpr std::size_t kConnectionsPerClient = 64;
// A request head must be complete this long after its first byte (for a connection's first
// request, after the connection opened, or after its TLS handshake); a body gets as long again and
// more for each kSlowestBytesPerSecond it declares, and so does the writing of an answer.
constexpr auto kHeadDeadline = 10s;
constexpr std::size_t kSlowestBytesPerSecond = 16 * 1024;
// How long a kept-alive connection may wait for its next request.
constexpr auto kIdleLimit = 5s;
constexpr std::size_t kRequestsPerConnection = 1000;
constexpr std::uint32_t kHeaderLimit = 16 * 1024;
constexpr std::size_t kReadChunk = 4096;
// How long a refused request may go on arriving before its connection is closed.
constexpr auto kLingerLimit = 2s;
// How long to wait before accepting again when the process is out of file descriptors.
constexpr auto kAcceptRetry = 100ms;

auto failing(error_code& ec) { return asio::redirect_error(asio::use_awaitable, ec); }

std::chrono::seconds transferDeadline(std::size_t bytes) {
  return kHeadDeadline + std::chrono::seconds(bytes / kSlowestBytesPerSecond);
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

// One line per answer, written at once so that the lines of concurrent connections do not mix:
// the method, the path without its query, and the status. Nothing else of a request is logged.
void logAnswer(const HttpRequest* request, unsigned status) {
  std::string line =
      request ? std::string(request->method_string()) + " " + std::string(pathOf(request->target()))
              : std::string("- -");
  line += " " + std::to_string(status) + "\n";
  // Past the stream's lock: one system call a line is atomic on its own.
  const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
  (void)written;  // a log that cannot be written does not stop the service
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

HttpServer::ClientConnections::Slot::~Slot() {
  if (!owner_) return;
  std::lock_guard lock(owner_->mutex_);
  const auto found = owner_->open_.find(client_);
  if (--found->second == 0) owner_->open_.erase(found);
}

std::optional<HttpServer::ClientConnections::Slot> HttpServer::ClientConnections::admit(
    const std::string& client) {
  std::lock_guard lock(mutex_);
  std::size_t& open = open_[client];
  if (open == kConnectionsPerClient) return std::nullopt;
  ++open;
  return Slot(*this, client);
}

HttpServer::HttpServer(const Options& options, const Router& router)
    : options_(options),
      router_(router),
      io_(static_cast<int>(processorCount())),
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
  asio::co_spawn(acceptor_.get_executor(), watch_.run(), logEscape);
  std::vector<std::thread> threads;
  for (unsigned i = 1; i < processorCount(); ++i) threads.emplace_back([this] { io_.run(); });
  io_.run();
  for (auto& thread : threads) thread.join();
}

void HttpServer::stop() {
  asio::post(acceptor_.get_executor(), [this] {
    error_code ignored;
    acceptor_.close(ignored);
  });
  stopping_ = true;
  if (inFlight_ == 0) io_.stop();
}

bool HttpServer::beginRequest() {
  ++inFlight_;
  return !stopping_;
}

void HttpServer::endRequest() {
  if (--inFlight_ == 0 && stopping_) io_.stop();
}

Task<void> HttpServer::accept() {
  asio::steady_timer pause(acceptor_.get_executor());
  while (acceptor_.is_open()) {
    error_code ec;
    const auto strand = asio::make_strand(io_);  // the new connection's own
    tcp::socket socket = co_await acceptor_.async_accept(strand, failing(ec));
    if (ec == asio::error::operation_aborted) co_return;
    if (ec) {
      // Out of file descriptors, most likely: connections that end will free some.
      pause.expires_after(kAcceptRetry);
      co_await pause.async_wait(failing(ec));
      continue;
    }
    socket.set_option(tcp::no_delay(true), ec);
    const tcp::endpoint peer = socket.remote_endpoint(ec);
    if (ec) continue;
    std::optional<ClientConnections::Slot> slot = clients_.admit(peer.address().to_string());
    if (!slot) continue;  // the socket closes as it goes out of scope
    const auto executor = socket.get_executor();
    asio::co_spawn(executor, serve(std::move(socket), std::move(*slot)), logEscape);
  }
}

Task<void> HttpServer::serve(tcp::socket socket, ClientConnections::Slot slot) {
  if (!tls_) {
    Deadline deadline(watch_, socket);
    co_await converse(socket, deadline, slot.client());
    endSending(socket);
    co_return;
  }
  TlsStream stream(std::move(socket), *tls_);
  Deadline deadline(watch_, beast::get_lowest_layer(stream));
  error_code ec;
  deadline.after(kHeadDeadline);
  co_await stream.async_handshake(asio::ssl::stream_base::server, failing(ec));
  if (ec) co_return;
  co_await converse(stream, deadline, slot.client());
  deadline.after(kLingerLimit);
  co_await stream.async_shutdown(failing(ec));
}

template <class Stream>
Task<void> HttpServer::converse(Stream& stream, Deadline& deadline, const std::string& client) {
  beast::flat_buffer buffer;
  error_code ec;
  for (std::size_t served = 0; served < kRequestsPerConnection; ++served) {
    if (served > 0 && buffer.size() == 0) {
      // Kept alive, the connection waits a little for a next request, then closes quietly.
      deadline.after(kIdleLimit);
      const std::size_t received =
          co_await stream.async_read_some(buffer.prepare(kReadChunk), failing(ec));
      buffer.commit(received);
      if (ec) co_return;
    }

    http::request_parser<http::string_body> parser;
    parser.header_limit(kHeaderLimit);
    parser.body_limit(kMaxBodyBytes);
    deadline.after(kHeadDeadline);
    co_await http::async_read_header(stream, buffer, parser, failing(ec));
    if (!ec && parser.get()[http::field::expect] == "100-continue" &&
        parser.get().version() == 11) {
      http::response<http::empty_body> goOn{http::status::continue_, 11};
      co_await http::async_write(stream, goOn, failing(ec));
    }
    if (!ec && !parser.is_done()) {
      deadline.after(transferDeadline(parser.content_length().value_or(kMaxBodyBytes)));
      co_await http::async_read(stream, buffer, parser, failing(ec));
    }
    if (ec) {
      const std::optional<http::status> status =
          deadline.passed() ? http::status::request_timeout : refusalFor(ec);
      // A body over the cap is refused as soon as its head declares it: the head is all there.
      const bool headRead = parser.is_header_done() || ec == http::error::body_limit;
      if (status) co_await refuse(stream, deadline, *status, headRead ? &parser.get() : nullptr);
      co_return;
    }

    const HttpRequest request = parser.release();
    struct InFlight {
      HttpServer& server;
      const bool mayGoOn = server.beginRequest();
      ~InFlight() { server.endRequest(); }
    } inFlight{*this};
    deadline.never();
    HttpResponse response = co_await router_.serve(request, client);
    response.keep_alive(request.keep_alive() && inFlight.mayGoOn &&
                        served + 1 < kRequestsPerConnection);
    // A client that does not read its answer loses the connection.
    deadline.after(transferDeadline(response.body().size()));
    co_await http::async_write(stream, response, failing(ec));
    logAnswer(&request, response.result_int());
    if (ec || !response.keep_alive()) co_return;
  }
}

template <class Stream>
Task<void> HttpServer::refuse(Stream& stream, Deadline& deadline, http::status status,
                              const HttpRequest* request) {
  HttpResponse response = router_.refusal(status, request);
  response.keep_alive(false);
  deadline.after(kLingerLimit);
  error_code ec;
  co_await http::async_write(stream, response, failing(ec));
  logAnswer(request, response.result_int());
  if (ec) co_return;
  // What the client still sends is read and dropped for a moment: closing with it unread would
  // reset the connection, and the client could lose the refusal before reading it.
  if constexpr (std::is_same_v<Stream, tcp::socket>) endSending(stream);
  char discard[kReadChunk];
  while (!ec) co_await stream.async_read_some(asio::buffer(discard), failing(ec));
}

}  // namespace vevuru::account
