/*
 * Routes HTTP requests to the handlers registered with add. serve runs dispatch, which splits and
 * decodes the path, matches it against every route, answers CORS preflights, checks the bearer
 * token and the JSON body, and then awaits the handler. serve turns the Reply, or any thrown
 * failure, into a no-store JSON response. refusal builds the replies for requests the server
 * rejects on its own. A route segment that starts with ':' matches any non-empty segment and is
 * passed to the handler as its one parameter.
 */
#include "account/router.hpp"

#include <algorithm>
#include <iostream>

#include "account/request_failure.hpp"

namespace vevuru::account {
namespace {

constexpr std::string_view kBearerPrefix = "Bearer ";

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A path segment with its %XX escapes decoded; a malformed escape stays as it was written.
std::string decodeSegment(std::string_view segment) {
  std::string text;
  text.reserve(segment.size());
  for (std::size_t i = 0; i < segment.size(); ++i) {
    // An escape needs two characters after the '%'. So "%4" at the end, or "%zz", keeps the '%'
    // unchanged, while "%41" becomes "A" and skips both digits.
    const int high = i + 2 < segment.size() && segment[i] == '%' ? hexValue(segment[i + 1]) : -1;
    const int low = high >= 0 ? hexValue(segment[i + 2]) : -1;
    if (low >= 0) {
      text += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      text += segment[i];
    }
  }
  return text;
}

// The segments of a request target's path; the query, if any, plays no part in routing.
std::vector<std::string> splitPath(std::string_view target) {
  const std::string_view path = pathOf(target);
  std::vector<std::string> segments;
  // A leading '/' is skipped, and after that every '/' starts a new segment. So "/a//b/" gives
  // "a", "", "b" and a last empty segment.
  std::size_t start = path.starts_with('/') ? 1 : 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    segments.push_back(decodeSegment(path.substr(start, end - start)));
    start = end + 1;
  }
  return segments;
}

bool isJsonContentType(std::string_view header) {
  // Parameters after ';' are ignored, and the media type is compared without spaces and in lower
  // case, so "Application/JSON; charset=utf-8" is accepted.
  std::string media(header.substr(0, header.find(';')));
  media.erase(std::remove(media.begin(), media.end(), ' '), media.end());
  std::transform(media.begin(), media.end(), media.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  return media == "application/json";
}

nlohmann::json errorBody(const RequestFailure& failure) {
  return {{"error", failure.what()}, {"code", failure.code()}};
}

void write(HttpResponse& response, const Reply& reply) {
  response.result(reply.status);
  // Every response is marked no-store. A body and its content type are set only when the reply has
  // one.
  response.set(http::field::cache_control, "no-store");
  if (!reply.body.empty()) {
    response.set(http::field::content_type, "application/json");
    response.body() = reply.body;
  }
}

void write(HttpResponse& response, const RequestFailure& failure) {
  write(response, {failure.status(), errorBody(failure)});
  // Retry-After is set only when the failure carries a positive delay.
  if (failure.retryAfterSeconds() > 0) {
    response.set(http::field::retry_after, std::to_string(failure.retryAfterSeconds()));
  }
}

// What the server's own refusals say.
RequestFailure serverRefusal(http::status status) {
  switch (status) {
    case http::status::request_timeout:
      return {408, "request_timeout", "The request took too long to arrive."};
    case http::status::payload_too_large:
      return {413, "payload_too_large", "The request is too large."};
    case http::status::request_header_fields_too_large:
      return {431, "headers_too_large", "The request headers are too large."};
    default:
      return {static_cast<int>(status), "bad_request", "The request could not be read."};
  }
}

}  // namespace

Router::Router(std::vector<std::string> allowedOrigins, Authenticator authenticate)
    : allowedOrigins_(std::move(allowedOrigins)), authenticate_(std::move(authenticate)) {}

void Router::add(std::string method, std::string path, Access access, Handler handler) {
  routes_.push_back({std::move(method), splitPath(path), access, std::move(handler)});
}

bool Router::matches(const Route& route, const std::vector<std::string>& segments,
                     std::string& parameter) {
  // The segment counts must be equal, so there is no prefix or wildcard matching. When a route has
  // several ':' segments, parameter keeps the value of the last one.
  if (route.segments.size() != segments.size()) return false;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (route.segments[i].starts_with(':')) {
      if (segments[i].empty()) return false;
      parameter = segments[i];
    } else if (route.segments[i] != segments[i]) {
      return false;
    }
  }
  return true;
}

void Router::grantOrigin(const HttpRequest& request, HttpResponse& response) const {
  // Vary: Origin is always set because the allow-origin header depends on the request's origin. An
  // origin that is not on the list gets no allow header.
  response.set(http::field::vary, "Origin");
  const std::string_view origin = request[http::field::origin];
  if (std::find(allowedOrigins_.begin(), allowedOrigins_.end(), origin) != allowedOrigins_.end()) {
    response.set(http::field::access_control_allow_origin, origin);
  }
}

Task<HttpResponse> Router::serve(const HttpRequest& request, const std::string& client) const {
  HttpResponse response{http::status::no_content, request.version()};
  grantOrigin(request, response);
  try {
    const Reply reply = co_await dispatch(request, client, response);
    write(response, reply);
  } catch (const RequestFailure& failure) {
    write(response, failure);
  } catch (const std::exception& error) {
    // Unexpected exceptions are logged with the method and the path, without the query. The client
    // sees only a generic 500.
    std::cerr << "account-service: " << request.method_string() << " " << pathOf(request.target())
              << " failed: " << error.what() << std::endl;
    write(response, RequestFailure(500, "internal_error",
                                   "Something went wrong on the server. Please try again."));
  }
  response.prepare_payload();
  if (request.method() == http::verb::head) {
    // The length of what a GET would carry, without the body itself.
    const std::size_t length = response.body().size();
    response.body().clear();
    response.content_length(length);
  }
  co_return response;
}

HttpResponse Router::refusal(http::status status, const HttpRequest* request) const {
  // There is no parsed request to take a version from, so HTTP/1.1 is assumed. The origin is
  // granted only when the request is known.
  HttpResponse response{status, 11};
  if (request) grantOrigin(*request, response);
  write(response, serverRefusal(status));
  response.prepare_payload();
  return response;
}

Task<Reply> Router::dispatch(const HttpRequest& request, const std::string& client,
                             HttpResponse& response) const {
  const std::vector<std::string> segments = splitPath(request.target());
  // HEAD is routed as GET, so every GET route answers HEAD too.
  const std::string method(request.method() == http::verb::head ? "GET" : request.method_string());
  const Route* found = nullptr;
  std::string parameter;
  std::string allowed;
  // Every matching route is visited. allowed collects each method at this path for the Allow and
  // preflight headers, and a later route with the same method overrides an earlier one.
  for (const Route& route : routes_) {
    std::string candidate;
    if (!matches(route, segments, candidate)) continue;
    allowed += (allowed.empty() ? "" : ", ") + route.method;
    if (route.method == method) {
      found = &route;
      parameter = std::move(candidate);
    }
  }
  if (allowed.empty()) throw notFound("There is nothing at this address.");
  if (method == "OPTIONS") {
    // The preflight of a page origin: its fetches send a bearer token and JSON bodies.
    if (response.count(http::field::access_control_allow_origin)) {
      response.set(http::field::access_control_allow_methods, allowed);
      response.set(http::field::access_control_allow_headers, "Authorization, Content-Type");
      response.set(http::field::access_control_max_age, "600");
    }
    co_return Reply{};
  }
  if (!found) {
    response.set(http::field::allow, allowed);
    throw RequestFailure(405, "method_not_allowed", "This address does not take " + method + ".");
  }

  Call call{request, client, std::move(parameter), nullptr, {}};
  if (found->access == Access::Bearer) {
    const std::string_view authorization = request[http::field::authorization];
    // The prefix is matched case-sensitively with exactly one space, so "bearer x" is refused.
    // Only Bearer routes read the header at all.
    if (!authorization.starts_with(kBearerPrefix)) {
      throw unauthorized("unauthorized", "Please sign in again.");
    }
    call.userId = authenticate_(authorization.substr(kBearerPrefix.size()));
  }
  if (method == "POST" || method == "PATCH") {
    if (!isJsonContentType(request[http::field::content_type])) {
      throw RequestFailure(415, "unsupported_media_type", "The request body must be JSON.");
    }
    // The JSON reader takes a NUL for the end of its text, where JSON text holds none (RFC 8259):
    // a body with one is refused, not read up to it.
    if (request.body().find('\0') == std::string::npos) {
      // With exceptions off, parse yields a discarded value on bad JSON. That value is not an
      // object, so it is refused below, as is valid JSON that is not an object, such as an array.
      call.body = nlohmann::json::parse(request.body(), nullptr, false);
    }
    if (!call.body.is_object()) {
      throw invalidInput("invalid_json", "The request body must be a JSON object.");
    }
  }
  co_return co_await found->handler(call);
}

}  // namespace vevuru::account
