#include "account/attempt_limit.hpp"

#include "account/request_failure.hpp"
#include "account/validation.hpp"

namespace vevuru::account {

void AttemptLimit::admit(std::string_view email, const std::string& client) {
  if (!perAddress_.admit(emailKey(email)) || !perClient_.admit(client)) {
    throw RequestFailure(429, "too_many_requests",
                         "Too many attempts. Please wait a few minutes and try again.");
  }
}

}  // namespace vevuru::account
