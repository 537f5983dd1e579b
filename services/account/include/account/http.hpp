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

// Whether the head names its target and its host as RFC 9112 (section 3.2) requires of a request
// to an origin server: a target in origin form ("/path"), in absolute form with the http or https
// scheme, or "*" for OPTIONS; and one Host field whose value is a host, with a port or none. An
// HTTP/1.0 request may leave the field out.
bool wellAddressed(const http::request_header<>& head);

}  // namespace vevuru::account
