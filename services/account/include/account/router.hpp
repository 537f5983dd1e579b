// The HTTP side of the API: finds the route of a request, checks its bearer token and JSON body,
// grants CORS to the configured page origins only, and answers every failure as `{error, code}`.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/http.hpp"

namespace vevuru::account {

struct Call {
  const HttpRequest& request;
  const std::string& client;  // the address the request came from
  std::string pathParameter;  // the route's one captured path segment, if it has one
  nlohmann::json body;        // the JSON object of a POST or PATCH
  std::string userId;         // the bearer's user, on bearer routes
};

struct Reply {
  Reply() = default;
  Reply(int replyStatus, const nlohmann::json& json) : status(replyStatus), body(json.dump()) {}
  // A reply whose body is JSON text already.
  static Reply text(int replyStatus, std::string jsonText) {
    Reply reply;
    reply.status = replyStatus;
    reply.body = std::move(jsonText);
    return reply;
  }

  int status = 204;
  std::string body;  // JSON text; none for 204
};

class Router {
 public:
  // A handler runs on the connection's thread; what blocks (a commit, a password hash) it awaits
  // on a pool of its own.
  using Handler = std::function<Task<Reply>(Call&)>;
  // Gives the user id of a live access token, or throws a 401 RequestFailure.
  using Authenticator = std::function<std::string(std::string_view accessToken)>;

  enum class Access { Public, Bearer };

  Router(std::vector<std::string> allowedOrigins, Authenticator authenticate);

  // `path` is a path whose segments are literal, except one ":name" segment that matches any
  // single segment and is handed to the handler.
  void add(std::string method, std::string path, Access access, Handler handler);

  // Answers any request of any method.
  Task<HttpResponse> serve(const HttpRequest& request, const std::string& client) const;
  // The answer to a request that the server refuses before it is routed (unreadable, too large,
  // too slow), with the JSON body and, when its head was read, the CORS grant of every other
  // answer.
  HttpResponse refusal(http::status status, const HttpRequest* request) const;

 private:
  struct Route {
    std::string method;
    std::vector<std::string> segments;
    Access access;
    Handler handler;
  };

  static bool matches(const Route& route, const std::vector<std::string>& segments,
                      std::string& parameter);
  Task<Reply> dispatch(const HttpRequest& request, const std::string& client,
                       HttpResponse& response) const;
  void grantOrigin(const HttpRequest& request, HttpResponse& response) const;

  std::vector<std::string> allowedOrigins_;
  Authenticator authenticate_;
  std::vector<Route> routes_;
};

}  // namespace vevuru::account
