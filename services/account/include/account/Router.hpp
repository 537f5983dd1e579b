// The HTTP side of the API: finds the route of a request, checks its bearer token and JSON body,
// grants CORS to the configured page origins only, and answers every failure as `{error, code}`.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace vevuru::account {

struct Call {
  const httplib::Request& request;
  std::string pathParameter;  // the route's one captured path segment, if it has one
  nlohmann::json body;        // the JSON object of a POST or PATCH
  std::string userId;         // the bearer's user, on bearer routes
};

struct Reply {
  int status = 204;
  nlohmann::json body;  // none for 204
};

class Router {
 public:
  using Handler = std::function<Reply(Call&)>;
  // Gives the user id of a live access token, or throws a 401 RequestFailure.
  using Authenticator = std::function<std::string(std::string_view accessToken)>;

  enum class Access { Public, Bearer };

  Router(std::vector<std::string> allowedOrigins, Authenticator authenticate);

  // `path` is a path whose segments are literal, except one ":name" segment that matches any
  // single segment and is handed to the handler.
  void add(std::string method, std::string path, Access access, Handler handler);

  // Serves any request of any method.
  void serve(const httplib::Request& request, httplib::Response& response) const;
  // Gives an error the HTTP library answered by itself (a body over the cap, a malformed
  // request) the JSON body and the CORS grant of every other answer.
  void completeLibraryError(const httplib::Request& request, httplib::Response& response) const;

 private:
  struct Route {
    std::string method;
    std::vector<std::string> segments;
    Access access;
    Handler handler;
  };

  static bool matches(const Route& route, const std::vector<std::string>& segments,
                      std::string& parameter);
  Reply dispatch(const httplib::Request& request, httplib::Response& response) const;
  void grantOrigin(const httplib::Request& request, httplib::Response& response) const;

  std::vector<std::string> allowedOrigins_;
  Authenticator authenticate_;
  std::vector<Route> routes_;
};

}  // namespace vevuru::account
