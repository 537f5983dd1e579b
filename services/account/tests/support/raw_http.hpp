// HTTP/1.1 at the level of bytes, for what a well-behaved client never does: requests written in
// pieces or all at once, connections from many source addresses (every 127.x.y.z is this
// machine), connections left open. Answers are read with Beast's parser, with a bound on the wait.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include "patience.hpp"

namespace vevuru::account::testing {

using RawAnswer = boost::beast::http::response<boost::beast::http::string_body>;

// The text of one request, with Host and, for a body, Content-Type and Content-Length.
std::string requestText(std::string_view method, std::string_view path, std::string_view body = "",
                        std::string_view accessToken = "");

// An answer as it was sent: status line, headers and body.
std::string textOf(const RawAnswer& answer);

// The address and port of a URL such as "http://127.0.0.1:PORT", whose host is an IP address.
boost::asio::ip::tcp::endpoint endpointOf(const std::string& url);

// The address of the n-th client of a test (n from 0): 127.1.x.y, never the service's own
// 127.0.0.1, so that each gets its own per-client limits.
std::string clientAddress(std::size_t n);

class RawConnection {
 public:
  // Connects to `url` ("http://127.0.0.1:PORT") from the address `from`; throws when that fails.
  explicit RawConnection(const std::string& url, const std::string& from = "127.0.0.1");

  // Writes the bytes as they are; false when the connection is gone.
  bool send(std::string_view bytes);
  // The next answer; nothing when the connection ended or none came within `wait`.
  std::optional<RawAnswer> receive(std::chrono::milliseconds wait = kPatience);
  // What the service sends until it ends the connection; nothing when it has not ended it within
  // `wait`.
  std::optional<std::string> restUntilEnd(std::chrono::milliseconds wait = kPatience);

 private:
  boost::asio::io_context io_;
  boost::asio::ip::tcp::socket socket_{io_};
  boost::beast::flat_buffer buffer_;
};

}  // namespace vevuru::account::testing
