#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

namespace vevuru::platform::updater {

// A request that could not be completed (no network, name or TLS failure, a broken body); the
// text is the HTTPS client's message.
struct HttpsError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct HttpsRequest {
  std::string url;
  std::map<std::string, std::string> headers;  // "Accept" given here replaces the default
  std::optional<std::chrono::milliseconds> timeout;
  std::optional<std::string> proxy;
};

struct ResponseHead {
  long status = 0;
  std::string reason;                          // the reason phrase of the status
  std::optional<std::uint64_t> contentLength;  // absent or unreadable: none

  bool succeeded() const { return status >= 200 && status <= 299; }
};

// GET over HTTPS only (redirects included), with the server's certificate and host name always
// verified against the system's certificate store, plus one test CA file where given.
class HttpsClient {
 public:
  using BodyPiece = std::function<void(const ResponseHead&, std::span<const std::uint8_t>)>;

  HttpsClient(std::string userAgent, std::optional<std::filesystem::path> testCertificateAuthority);

  // Hands the body to onPiece piece by piece as it arrives and returns the head of the final
  // response. Throws HttpsError; an exception from onPiece ends the transfer and is rethrown.
  ResponseHead get(const HttpsRequest& request, std::string_view defaultAccept,
                   const BodyPiece& onPiece) const;

 private:
  std::string userAgent_;
  std::optional<std::filesystem::path> testCertificateAuthority_;
};

}  // namespace vevuru::platform::updater
