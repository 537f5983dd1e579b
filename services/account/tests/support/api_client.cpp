/*
 * Wraps an httplib client so tests can call the account API. Every verb goes through send, which
 * adds a bearer token and a content type only when they are given, and turns the reply into a
 * status, headers and parsed JSON. signUp and signIn post credentials, then signedIn checks the
 * expected status as a test expectation and takes the user and both tokens from the body.
 * uniqueEmail numbers addresses from one process-wide atomic counter.
 */
#include "api_client.hpp"

#include <gtest/gtest.h>

#include <atomic>

namespace vevuru::account::testing {
namespace {

// A wrong status is recorded as a non-fatal test failure with the body printed, and an empty
// SignedIn comes back so the test can go on; with the right status, `at` throws if any of the
// three keys is missing.
SignedIn signedIn(const ApiReply& reply, int expectedStatus) {
  EXPECT_EQ(reply.status, expectedStatus) << reply.body.dump();
  if (reply.status != expectedStatus) return {};
  return {reply.body.at("user"), reply.body.at("accessToken"), reply.body.at("refreshToken")};
}

}  // namespace

// An absent header gives an empty string, so callers cannot tell it from a header sent empty.
std::string ApiReply::header(const std::string& name) const {
  const auto found = headers.find(name);
  return found == headers.end() ? "" : found->second;
}

ApiClient::ApiClient(const std::string& url, const std::string& caFile) : client_(url) {
  // Sign-ins queue for the password hash under load; a slow answer is not a lost one.
  client_.set_read_timeout(std::chrono::seconds(60));
  // Without a CA file, no path is set and certificate verification is left at the client's
  // default.
  if (!caFile.empty()) {
    client_.set_ca_cert_path(caFile.c_str());
    client_.enable_server_certificate_verification(true);
  }
}

ApiReply ApiClient::send(const std::string& method, const std::string& path,
                         const std::string& token, const std::string& body,
                         const std::string& contentType, const httplib::Headers& headers) {
  httplib::Request request;
  request.method = method;
  request.path = path;
  request.headers = headers;
  // An empty token sends no Authorization header at all, so tests can call endpoints anonymously.
  if (!token.empty()) request.headers.emplace("Authorization", "Bearer " + token);
  // An empty body also drops Content-Type, so GET and DELETE go out without one.
  if (!body.empty()) {
    request.headers.emplace("Content-Type", contentType);
    request.body = body;
  }
  const httplib::Result result = client_.send(request);
  ApiReply reply;
  // A failed connection leaves status 0 and a null body, the marker ApiReply documents.
  if (!result) return reply;
  reply.status = result->status;
  reply.headers = result->headers;
  // Parsing without exceptions: a non-JSON body comes back discarded and is replaced by null, so
  // callers check only for null.
  reply.body = nlohmann::json::parse(result->body, nullptr, false);
  if (reply.body.is_discarded()) reply.body = nullptr;
  return reply;
}

ApiReply ApiClient::get(const std::string& path, const std::string& token) {
  return send("GET", path, token);
}

ApiReply ApiClient::post(const std::string& path, const nlohmann::json& body,
                         const std::string& token) {
  return send("POST", path, token, body.dump());
}

ApiReply ApiClient::patch(const std::string& path, const nlohmann::json& body,
                          const std::string& token) {
  return send("PATCH", path, token, body.dump());
}

ApiReply ApiClient::remove(const std::string& path, const std::string& token) {
  return send("DELETE", path, token);
}

ApiReply ApiClient::refresh(const std::string& refreshToken) {
  return post("/auth/refresh", {{"refreshToken", refreshToken}});
}

SignedIn ApiClient::signUp(const std::string& email, const std::string& password) {
  return signedIn(
      post("/auth/register", {{"email", email}, {"password", password}, {"displayName", "Tester"}}),
      201);
}

SignedIn ApiClient::signIn(const std::string& email, const std::string& password) {
  return signedIn(post("/auth/login", {{"email", email}, {"password", password}}), 200);
}

std::string uniqueEmail() {
  // Shared by all threads of the process; the first call numbers its address 1, the next 2, and so
  // on.
  static std::atomic<int> next{0};
  return "player" + std::to_string(++next) + "@example.org";
}

}  // namespace vevuru::account::testing
