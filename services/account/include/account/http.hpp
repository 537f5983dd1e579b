// The HTTP messages the service reads and answers, and the coroutine type of the work that answers
// them: Boost.Beast's messages on Boost.Asio.
#pragma once

// Asio's awaitable.hpp uses std::exchange without including <utility> itself.
#include <utility>

#include <string_view>

#include <boost/asio/awaitable.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

namespace vevuru::account {

namespace http = boost::beast::http;

using HttpRequest = http::request<http::string_body>;
using HttpResponse = http::response<http::string_body>;

// Work that may wait (for a pool, a hash, the network) without holding a thread.
template <class T>
using Task = boost::asio::awaitable<T>;

// The path of a request target, without its query (where nothing of ours travels, but a client's
// secrets might).
inline std::string_view pathOf(std::string_view target) {
  return target.substr(0, target.find('?'));
}

}  // namespace vevuru::account
