/*
 * Writes HTTP/1.1 requests as plain text and drives one socket per RawConnection through that
 * connection's own io_context. Each read starts one asynchronous operation, then runFor runs the
 * context for a bounded time. If time runs out, runFor cancels the operation and runs on until its
 * handler has fired, so the handler never outlives the locals it captured. receive parses one
 * answer with Beast and leaves any later bytes in buffer_. restUntilEnd first takes those leftover
 * bytes, then keeps reading until the service closes the connection.
 */
#include "raw_http.hpp"

#include <limits>
#include <sstream>

#include <boost/asio/connect.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

namespace vevuru::account::testing {
namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using asio::ip::tcp;
using boost::system::error_code;

// Runs the connection's one pending operation for at most `wait`; false when it had to be
// cancelled.
bool runFor(asio::io_context& io, tcp::socket& socket, std::chrono::milliseconds wait) {
  // An earlier run leaves the context stopped, and without restart run_for would return at once.
  io.restart();
  io.run_for(wait);
  // The context stops by itself only when it runs out of work, that is, when the one pending
  // handler ran within the wait.
  if (io.stopped()) return true;
  error_code ignored;
  socket.cancel(ignored);
  // After the cancel, the context is run to the end so the handler still fires, with
  // operation_aborted, while the references it captured are alive.
  io.restart();
  io.run();
  return false;
}

}  // namespace

std::string requestText(std::string_view method, std::string_view path, std::string_view body,
                        std::string_view accessToken) {
  std::string text =
      std::string(method) + " " + std::string(path) + " HTTP/1.1\r\n" + "Host: 127.0.0.1\r\n";
  if (!accessToken.empty()) text += "Authorization: Bearer " + std::string(accessToken) + "\r\n";
  // POST and PATCH always carry a length, so an empty body is sent as "Content-Length: 0".
  if (!body.empty() || method == "POST" || method == "PATCH") {
    text +=
        "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  }
  return text + "\r\n" + std::string(body);
}

std::string textOf(const RawAnswer& answer) {
  std::ostringstream text;
  text << answer;
  return text.str();
}

tcp::endpoint endpointOf(const std::string& url) {
  const std::size_t host = url.find("://") + 3;
  const std::size_t colon = url.rfind(':');
  return {asio::ip::make_address(url.substr(host, colon - host)),
          static_cast<unsigned short>(std::stoi(url.substr(colon + 1)))};
}

std::string clientAddress(std::size_t n) {
  return "127.1." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 1);
}

RawConnection::RawConnection(const std::string& url, const std::string& from) {
  socket_.open(tcp::v4());
  // Binding before connect fixes the source address that the service sees; port 0 lets the system
  // choose the source port.
  socket_.bind({asio::ip::make_address(from), 0});
  socket_.connect(endpointOf(url));
}

bool RawConnection::send(std::string_view bytes) {
  error_code ec;
  asio::write(socket_, asio::buffer(bytes.data(), bytes.size()), ec);
  return !ec;
}

std::optional<RawAnswer> RawConnection::receive(std::chrono::milliseconds wait) {
  http::response_parser<http::string_body> parser;
  // Lifts Beast's default body limit so that a large answer is read whole instead of failing.
  parser.body_limit(std::numeric_limits<std::uint64_t>::max());
  // would_block marks "handler not run yet", so only a zero code after runFor means a whole answer
  // was parsed.
  error_code result = asio::error::would_block;
  http::async_read(socket_, buffer_, parser, [&](error_code ec, std::size_t) { result = ec; });
  if (!runFor(io_, socket_, wait) || result) return std::nullopt;
  return parser.release();
}

std::optional<std::string> RawConnection::restUntilEnd(std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  std::string rest = boost::beast::buffers_to_string(buffer_.data());
  // Bytes that receive read past its answer come first, so none are lost.
  buffer_.consume(buffer_.size());
  for (;;) {
    error_code result = asio::error::would_block;
    socket_.async_read_some(buffer_.prepare(4096), [&](error_code ec, std::size_t received) {
      buffer_.commit(received);
      result = ec;
    });
    // Each pass gets only the time left before the one deadline, so many small reads share a
    // single wait.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !runFor(io_, socket_, left)) return std::nullopt;
    rest += boost::beast::buffers_to_string(buffer_.data());
    buffer_.consume(buffer_.size());
    // The end, or a reset: either way the service has closed it.
    if (result) return rest;
  }
}

}  // namespace vevuru::account::testing
