#include "account/attempt_limit.hpp"

#include "account/request_failure.hpp"
#include "account/validation.hpp"

namespace vevuru::account {

void AttemptLimit::admit(std::string_view email, const std::string& client) {
  const std::string address = emailKey(email);
  // A client address holds no blank, so the first one ends it.
  if (!perClient_.admit(client) || !perClientAtAddress_.admit(client + " " + address) ||
      !perAddress_.admit(address)) {
    throw RequestFailure(429, "too_many_requests",
                         "Too many attempts. Please wait a few minutes and try again.");
  }
}

}  // namespace vevuru::account
