// The HTTP messages the service reads and answers, and the coroutine type of the work that answers
// them: Boost.Beast's messages on Boost.Asio.
#pragma once

// Asio's awaitable.hpp uses std::exchange without including <utility> itself.
#include <utility>

#include <string_view>
#include <type_traits>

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

// Work that a coroutine hands to another thread and awaits. GCC 12 copies some objects that live
// across a co_await byte for byte, which breaks any object that points into itself (a short
// std::string does); work that captures references only is safe to copy so.
template <class Work>
concept HandedOverWork = std::is_invocable_v<Work&> && std::is_trivially_copyable_v<Work>;

// The path of a request target, without its query (where nothing of ours travels, but a client's
// secrets might). A target in absolute form, "http://host/path", gives its path as well.
std::string_view pathOf(std::string_view target);

}  // namespace vevuru::account
