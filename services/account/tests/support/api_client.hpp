// A real HTTP(S) client for the account API, with the few calls the tests repeat.
#pragma once

#include <string>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace vevuru::account::testing {

struct ApiReply {
  int status = 0;       // 0: no reply (connection failed)
  nlohmann::json body;  // null unless the reply was JSON
  httplib::Headers headers;

  std::string header(const std::string& name) const;
  std::string code() const { return body.is_object() ? body.value("code", "") : ""; }
};

// What a sign-up or sign-in gives.
struct SignedIn {
  nlohmann::json user;
  std::string accessToken;
  std::string refreshToken;
};

class ApiClient {
 public:
  // With a CA file, HTTPS certificates are checked against it.
  explicit ApiClient(const std::string& url, const std::string& caFile = "");

  // Any method; a body goes as application/json unless another content type is given.
  ApiReply send(const std::string& method, const std::string& path, const std::string& token = "",
                const std::string& body = "", const std::string& contentType = "application/json",
                const httplib::Headers& headers = {});

  ApiReply get(const std::string& path, const std::string& token = "");
  ApiReply post(const std::string& path, const nlohmann::json& body, const std::string& token = "");
  ApiReply patch(const std::string& path, const nlohmann::json& body, const std::string& token);
  ApiReply remove(const std::string& path, const std::string& token);
  // Exchanges the refresh token for a new pair.
  ApiReply refresh(const std::string& refreshToken);

  // Registers a new account (failing the test unless that works) and gives its session.
  SignedIn signUp(const std::string& email, const std::string& password = "correct horse");
  // Signs in (failing the test unless that works).
  SignedIn signIn(const std::string& email, const std::string& password = "correct horse");

 private:
  httplib::Client client_;
};

// An address no other test of this process uses.
std::string uniqueEmail();

}  // namespace vevuru::account::testing
