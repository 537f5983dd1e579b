// A request that cannot be served: the HTTP status and the `{error, code}` body it is answered
// with, and for a refusal that passes the seconds after which the client may try again.
#pragma once

#include <stdexcept>
#include <string>

namespace vevuru::account {

class RequestFailure : public std::runtime_error {
 public:
  RequestFailure(int status, std::string code, const std::string& sentence,
                 int retryAfterSeconds = 0)
      : std::runtime_error(sentence),
        status_(status),
        code_(std::move(code)),
        retryAfterSeconds_(retryAfterSeconds) {}

  int status() const { return status_; }
  const std::string& code() const { return code_; }
  int retryAfterSeconds() const { return retryAfterSeconds_; }  // 0: no advice

 private:
  int status_;
  std::string code_;
  int retryAfterSeconds_;
};

// The common kinds, so that every caller words them alike.
inline RequestFailure invalidInput(std::string code, const std::string& sentence) {
  return {400, std::move(code), sentence};
}
inline RequestFailure unauthorized(std::string code, const std::string& sentence) {
  return {401, std::move(code), sentence};
}
inline RequestFailure notFound(const std::string& sentence) { return {404, "not_found", sentence}; }
inline RequestFailure sessionEnded(std::string code) {
  return unauthorized(std::move(code), "Your session has ended. Please sign in again.");
}

}  // namespace vevuru::account
