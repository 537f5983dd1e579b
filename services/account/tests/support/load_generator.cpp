/*
 * Drives HTTP load with Boost.Asio coroutines on one io_context that a small thread pool runs.
 * drive spawns one coroutine per cycle, each on its own connection from its own client address.
 * Each coroutine repeats its requests until a deadline or a stop flag and records answers,
 * failures and latencies in a Tally of its own; these are merged after the pool finishes.
 * sendAtOnce instead opens every connection first, then spawns one single-request coroutine per
 * socket so that all requests go out together.
 */
#include "load_generator.hpp"

#include "raw_http.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>

#include <thread>

namespace vevuru::account::testing {
namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using asio::ip::tcp;
using boost::system::error_code;
using Clock = std::chrono::steady_clock;

// An awaited operation stores its error in `ec` instead of throwing, so each step can check ec and
// go on.
auto failing(error_code& ec) { return asio::redirect_error(asio::use_awaitable, ec); }

// Whether the load goes on: until `end`, and until `done` is set when it is given.
struct Going {
  Clock::time_point end;
  const std::atomic<bool>* done;
  // Checked before each request; a null `done` leaves only the deadline.
  explicit operator bool() const { return Clock::now() < end && !(done && *done); }
};

// One connection's run of its cycle, tallied in `tally`, opened again when the server closes it.
asio::awaitable<void> driveOne(tcp::endpoint server, const Cycle& cycle, std::string from,
                               Going going, Tally& tally) {
  const auto executor = co_await asio::this_coro::executor;
  // `next` lives outside the reconnect loop, so a new connection resumes the cycle where the old
  // one stopped: with a 3-request cycle closed after its 4th request, next is 4 and the new
  // connection sends cycle[1].
  for (std::size_t next = 0; going;) {
    tcp::socket socket(executor);
    // A failed connect ends this connection's load for good and counts as one failure; the other
    // connections carry on.
    if (!co_await connectFrom(socket, server, from)) {
      ++tally.failures;
      co_return;
    }
    // One buffer per connection, because a read may take in bytes past the current response.
    boost::beast::flat_buffer buffer;
    for (bool open = true; open && going; ++next) {
      const Exchange& exchange = cycle[next % cycle.size()];
      const auto start = Clock::now();
      error_code ec;
      co_await asio::async_write(socket, asio::buffer(exchange.request), failing(ec));
      http::response<http::string_body> response;
      if (!ec) co_await http::async_read(socket, buffer, response, failing(ec));
      // The connection is reused only when nothing failed and the server kept it alive; otherwise
      // the outer loop opens a new one.
      open = !ec && response.keep_alive();
      // Errors and non-2xx statuses both count as failures and record no latency, and `continue`
      // still advances next.
      if (ec || response.result_int() / 100 != 2) {
        ++tally.failures;
        continue;
      }
      ++tally.answers;
      (exchange.write ? tally.writeMillis : tally.readMillis).push_back(millisSince(start));
    }
  }
}

// Sends one request on an open connection and reads its answer.
asio::awaitable<void> answerOne(tcp::socket socket, const std::string& request,
                                Answered& answered) {
  const auto start = Clock::now();
  error_code ec;
  co_await asio::async_write(socket, asio::buffer(request), failing(ec));
  boost::beast::flat_buffer buffer;
  http::response<http::string_body> response;
  if (!ec) co_await http::async_read(socket, buffer, response, failing(ec));
  // Status 0 marks a write or read error; the time is recorded either way.
  answered = {ec ? 0 : static_cast<int>(response.result_int()), millisSince(start)};
}

void runOn(asio::io_context& io, unsigned threads) {
  std::vector<std::thread> pool;
  // Every thread runs the same io_context, so each run returns only once all spawned coroutines
  // have finished.
  for (unsigned i = 0; i < threads; ++i) pool.emplace_back([&] { io.run(); });
  for (auto& thread : pool) thread.join();
}

}  // namespace

asio::awaitable<bool> connectFrom(tcp::socket& socket, const tcp::endpoint& server,
                                  const std::string& from) {
  error_code ec;
  socket.open(tcp::v4(), ec);
  // Port 0 picks the source address from `from` and lets the system choose the port.
  if (!ec) socket.bind({asio::ip::make_address(from), 0}, ec);
  if (!ec) co_await socket.async_connect(server, failing(ec));
  if (!ec) socket.set_option(tcp::no_delay(true), ec);
  co_return !ec;
}

Tally drive(const tcp::endpoint& server, const std::vector<Cycle>& cycles,
            std::chrono::milliseconds duration, unsigned threads, const std::atomic<bool>* done) {
  // The concurrency hint tells Asio how many threads will call run.
  asio::io_context io(static_cast<int>(threads));
  // One tally a connection, merged at the end: the connections share nothing while they run.
  std::vector<Tally> tallies(cycles.size());
  const auto start = Clock::now();
  for (std::size_t i = 0; i < cycles.size(); ++i) {
    asio::co_spawn(
        io,
        driveOne(server, cycles[i], clientAddress(i), Going{start + duration, done}, tallies[i]),
        asio::detached);
  }
  runOn(io, threads);
  Tally total;
  // Covers the whole run, including reconnects and the exchanges still running at the deadline, so
  // perSecond is answers over wall time.
  total.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  for (const Tally& tally : tallies) {
    total.answers += tally.answers;
    total.failures += tally.failures;
    total.readMillis.insert(total.readMillis.end(), tally.readMillis.begin(),
                            tally.readMillis.end());
    total.writeMillis.insert(total.writeMillis.end(), tally.writeMillis.begin(),
                             tally.writeMillis.end());
  }
  return total;
}

std::vector<Answered> sendAtOnce(const tcp::endpoint& server,
                                 const std::vector<std::string>& requests, std::size_t firstClient,
                                 unsigned threads) {
  asio::io_context io(static_cast<int>(threads));
  std::vector<tcp::socket> sockets;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    // These use the throwing overloads, so one failed connect throws out of sendAtOnce before any
    // request is sent.
    tcp::socket& socket = sockets.emplace_back(io);
    socket.open(tcp::v4());
    socket.bind({asio::ip::make_address(clientAddress(firstClient + i)), 0});
    socket.connect(server);
    socket.set_option(tcp::no_delay(true));
  }
  std::vector<Answered> answers(requests.size());
  // Spawned only after every socket is connected, so connect times do not spread the requests
  // apart.
  for (std::size_t i = 0; i < requests.size(); ++i) {
    asio::co_spawn(io, answerOne(std::move(sockets[i]), requests[i], answers[i]), asio::detached);
  }
  runOn(io, threads);
  return answers;
}

double millisSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace vevuru::account::testing
