/*
 * Routes each request by splitting its path into segments and matching them against the added
 * routes in order, collecting every method the path takes on the way. serve grants the origin
 * first, so every answer, failures included, carries the CORS grant. dispatch then answers
 * preflights, refuses wrong methods, checks the bearer token and parses the JSON body, and only
 * then calls the handler. A RequestFailure thrown on the way is answered with its status and an
 * {error, code} body, any other exception with a logged 500, and completeLibraryError gives the
 * library's own refusals the same body and grant.
 */
#include "account/Router.hpp"

#include <algorithm>
#include <iostream>

#include "account/RequestFailure.hpp"

namespace vevuru::account {
namespace {

constexpr std::string_view kBearerPrefix = "Bearer ";

// Gives one segment per slash after an optional leading one, keeping empty segments:
// "/favorites/12" gives {"favorites", "12"}, "/a//b" gives {"a", "", "b"}, and "" or "/" gives a
// single empty segment, because the loop runs while start is at most the size.
std::vector<std::string> splitPath(std::string_view path) {
  std::vector<std::string> segments;
  std::size_t start = path.starts_with('/') ? 1 : 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    segments.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return segments;
}

// Compares only the media type before any ';' parameters, with spaces removed and ASCII capitals
// lowered, so "Application/JSON; charset=utf-8" passes and an empty header does not.
bool isJsonContentType(const std::string& header) {
  std::string media = header.substr(0, header.find(';'));
  media.erase(std::remove(media.begin(), media.end(), ' '), media.end());
  std::transform(media.begin(), media.end(), media.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  return media == "application/json";
}

nlohmann::json errorBody(const std::string& sentence, const std::string& code) {
  return {{"error", sentence}, {"code", code}};
}

// Every answer is marked no-store because answers may carry tokens and account data; a reply with
// no body gets no content and no Content-Type.
void write(httplib::Response& response, const Reply& reply) {
  response.status = reply.status;
  response.set_header("Cache-Control", "no-store");
  if (!reply.body.is_null()) response.set_content(reply.body.dump(), "application/json");
}

// The body the library's own refusals get.
RequestFailure libraryFailure(int status) {
  // Any other status the library refuses with keeps its number but gets the generic bad_request
  // code.
  switch (status) {
    case 413:
      return {413, "payload_too_large", "The request is too large."};
    case 414:
      return {414, "uri_too_long", "The address is too long."};
    case 431:
      return {431, "headers_too_large", "The request headers are too large."};
    default:
      return {status, "bad_request", "The request could not be read."};
  }
}

}  // namespace

Router::Router(std::vector<std::string> allowedOrigins, Authenticator authenticate)
    : allowedOrigins_(std::move(allowedOrigins)), authenticate_(std::move(authenticate)) {}

void Router::add(std::string method, std::string path, Access access, Handler handler) {
  routes_.push_back({std::move(method), splitPath(path), access, std::move(handler)});
}

// A route matches when the counts agree, literal segments are equal and each ':' segment meets a
// nonempty one. The parameter may be written before a later literal fails, so callers pass a
// scratch string.
bool Router::matches(const Route& route, const std::vector<std::string>& segments,
                     std::string& parameter) {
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

void Router::grantOrigin(const httplib::Request& request, httplib::Response& response) const {
  // Vary: Origin is set on every answer so that caches keep answers for different origins apart;
  // the origin is echoed only when it equals a configured one exactly.
  response.set_header("Vary", "Origin");
  const std::string origin = request.get_header_value("Origin");
  if (std::find(allowedOrigins_.begin(), allowedOrigins_.end(), origin) != allowedOrigins_.end()) {
    response.set_header("Access-Control-Allow-Origin", origin);
  }
}

void Router::serve(const httplib::Request& request, httplib::Response& response) const {
  // The grant comes before dispatch so that the failure answers written below keep it and the page
  // can read their bodies.
  grantOrigin(request, response);
  try {
    write(response, dispatch(request, response));
  } catch (const RequestFailure& failure) {
    write(response, {failure.status(), errorBody(failure.what(), failure.code())});
  } catch (const std::exception& error) {
    // Only the method and path are logged, and the client gets a generic sentence, so the
    // exception's text stays on the server.
    std::cerr << "account-service: " << request.method << " " << request.path
              << " failed: " << error.what() << std::endl;
    write(response, {500, errorBody("Something went wrong on the server. Please try again.",
                                    "internal_error")});
  }
}

void Router::completeLibraryError(const httplib::Request& request,
                                  httplib::Response& response) const {
  // A body already written means the router answered this request itself; only the library's bare
  // refusals are filled in.
  if (!response.body.empty()) return;
  grantOrigin(request, response);
  const RequestFailure failure = libraryFailure(response.status);
  write(response, {response.status, errorBody(failure.what(), failure.code())});
}

Reply Router::dispatch(const httplib::Request& request, httplib::Response& response) const {
  const std::vector<std::string> segments = splitPath(request.path);
  // HEAD is routed as GET, so every GET route also answers HEAD.
  const std::string method = request.method == "HEAD" ? "GET" : request.method;
  const Route* found = nullptr;
  std::string parameter;
  std::string allowed;
  // Every route is scanned even after a match, to list all the methods the path takes; when two
  // routes share a method and path, the later one is used.
  for (const Route& route : routes_) {
    std::string candidate;
    if (!matches(route, segments, candidate)) continue;
    allowed += (allowed.empty() ? "" : ", ") + route.method;
    if (route.method == method) {
      found = &route;
      parameter = std::move(candidate);
    }
  }
  // No route of any method fits the path, so it is 404 before any method check, OPTIONS included.
  if (allowed.empty()) throw notFound("There is nothing at this address.");
  if (method == "OPTIONS") {
    // The preflight of a page origin: its fetches send a bearer token and JSON bodies.
    if (response.has_header("Access-Control-Allow-Origin")) {
      response.set_header("Access-Control-Allow-Methods", allowed);
      response.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
      response.set_header("Access-Control-Max-Age", "600");
    }
    return {};
  }
  if (!found) {
    response.set_header("Allow", allowed);
    throw RequestFailure(405, "method_not_allowed", "This address does not take " + method + ".");
  }

  Call call{request, std::move(parameter), nullptr, {}};
  if (found->access == Access::Bearer) {
    const std::string authorization = request.get_header_value("Authorization");
    // The prefix check is case-sensitive. What follows "Bearer " goes to the authenticator, which
    // throws 401 itself for a token that is not live.
    if (!authorization.starts_with(kBearerPrefix)) {
      throw unauthorized("unauthorized", "Please sign in again.");
    }
    call.userId = authenticate_(std::string_view(authorization).substr(kBearerPrefix.size()));
  }
  if (method == "POST" || method == "PATCH") {
    if (!isJsonContentType(request.get_header_value("Content-Type"))) {
      throw RequestFailure(415, "unsupported_media_type", "The request body must be JSON.");
    }
    // Parsing without exceptions yields a discarded value for malformed text, which is not an
    // object, so broken JSON and non-object JSON both get 400 invalid_json.
    call.body = nlohmann::json::parse(request.body, nullptr, false);
    if (!call.body.is_object()) {
      throw invalidInput("invalid_json", "The request body must be a JSON object.");
    }
  }
  return found->handler(call);
}

}  // namespace vevuru::account
