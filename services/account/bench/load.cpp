#include "load.hpp"

#include "account/process_limits.hpp"
#include "raw_http.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

namespace vevuru::account::bench {
namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using asio::ip::tcp;
using boost::system::error_code;
using namespace std::chrono_literals;

// Hostile connections per source address: within the service's cap per client.
constexpr std::size_t kHostilePerAddress = 50;

auto failing(error_code& ec) { return asio::redirect_error(asio::use_awaitable, ec); }

// What a hostile connection does with its socket until the server closes it.
using Hold = asio::awaitable<void> (*)(tcp::socket& socket);

// Sends a request head one byte a second and never ends it.
asio::awaitable<void> trickle(tcp::socket& socket) {
  const std::string head = "GET /auth/me HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
  asio::steady_timer pause(socket.get_executor());
  error_code ec;
  for (std::size_t sent = 0; !ec; ++sent) {
    co_await asio::async_write(socket, asio::buffer(&head[sent % head.size()], 1), failing(ec));
    pause.expires_after(1s);
    co_await pause.async_wait(failing(ec));
  }
}

// Keeps the connection alive by asking something every four seconds, within the server's idle
// limit.
asio::awaitable<void> idle(tcp::socket& socket) {
  const std::string request = testing::requestText("GET", "/auth/me");
  asio::steady_timer pause(socket.get_executor());
  boost::beast::flat_buffer buffer;
  for (error_code ec; !ec;) {
    co_await asio::async_write(socket, asio::buffer(request), failing(ec));
    http::response<http::string_body> answer;
    if (!ec) co_await http::async_read(socket, buffer, answer, failing(ec));
    pause.expires_after(4s);
    if (!ec) co_await pause.async_wait(failing(ec));
  }
}

// A connection from `from` that `hold` keeps busy, counted in `open` while it is; a new one when
// the server closes the last.
asio::awaitable<void> holdOpen(tcp::endpoint server, std::string from,
                               std::atomic<std::size_t>& open, Hold hold) {
  const auto executor = co_await asio::this_coro::executor;
  asio::steady_timer pause(executor);
  for (;;) {
    tcp::socket socket(executor);
    if (co_await testing::connectFrom(socket, server, from)) {
      ++open;
      co_await hold(socket);
      --open;
    }
    pause.expires_after(100ms);
    co_await pause.async_wait(asio::use_awaitable);
  }
}

asio::awaitable<void> answerAlways(tcp::socket socket, const std::string& body) {
  socket.set_option(tcp::no_delay(true));
  boost::beast::flat_buffer buffer;
  for (;;) {
    error_code ec;
    http::request<http::string_body> request;
    co_await http::async_read(socket, buffer, request, failing(ec));
    if (ec) co_return;
    http::response<http::string_body> response{http::status::ok, request.version()};
    response.set(http::field::content_type, "application/json");
    response.body() = body;
    response.keep_alive(request.keep_alive());
    response.prepare_payload();
    co_await http::async_write(socket, response, failing(ec));
    if (ec || !response.keep_alive()) co_return;
  }
}

asio::awaitable<void> acceptAlways(tcp::acceptor& acceptor, const std::string& body) {
  for (;;) {
    const auto strand = asio::make_strand(acceptor.get_executor());
    tcp::socket socket = co_await acceptor.async_accept(strand, asio::use_awaitable);
    asio::co_spawn(strand, answerAlways(std::move(socket), body), asio::detached);
  }
}

}  // namespace

HostileCrowd::HostileCrowd(const tcp::endpoint& server, std::size_t tricklers, std::size_t idlers) {
  for (std::size_t i = 0; i < tricklers + idlers; ++i) {
    const Hold hold = i < tricklers ? trickle : idle;
    asio::co_spawn(io_,
                   holdOpen(server, testing::clientAddress(i / kHostilePerAddress), open_, hold),
                   asio::detached);
  }
  threads_.emplace_back([this] { io_.run(); });
}

HostileCrowd::~HostileCrowd() {
  io_.stop();
  for (auto& thread : threads_) thread.join();
}

BareServer::BareServer(std::string body)
    : acceptor_(io_, {asio::ip::make_address("127.0.0.1"), 0}), body_(std::move(body)) {
  asio::co_spawn(io_, acceptAlways(acceptor_, body_), asio::detached);
  for (unsigned i = 0; i < processorCount(); ++i) threads_.emplace_back([this] { io_.run(); });
}

BareServer::~BareServer() {
  io_.stop();
  for (auto& thread : threads_) thread.join();
}

}  // namespace vevuru::account::bench
