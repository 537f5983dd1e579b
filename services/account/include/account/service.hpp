// The account service: the API's operations on the store, served over HTTP or HTTPS.
#pragma once

#include <string>

#include "account/account_store.hpp"
#include "account/attempt_limit.hpp"
#include "account/clock.hpp"
#include "account/http_server.hpp"
#include "account/options.hpp"
#include "account/outbox.hpp"
#include "account/password_hasher.hpp"
#include "account/router.hpp"

namespace vevuru::account {

class AccountService {
 public:
  // Opens (or creates) the data folder and its database; throws std::runtime_error when that or
  // TLS setup fails. Its rules read `clock`, which outlives the service; its password hashes are
  // made and checked with `hashing`.
  explicit AccountService(const Options& options, const Clock& clock = systemClock(),
                          PasswordHasher::Hashing hashing = PasswordHasher::argon2id());

  // Binds the listening socket; gives its address, e.g. "http://127.0.0.1:47821".
  std::string bind();
  // Serves until stop(); requests in flight are answered and reset links sent first.
  void run();
  void stop();

 private:
  void addRoutes();
  std::string resetLink(const std::string& token) const;
  // Writes a reset link to the outbox, once it is on disk, when the address has an account.
  void sendResetLink(const std::string& email);

  Options options_;
  // Before the store: the changes that it makes as it closes send the reset links still asked for.
  Outbox outbox_;
  AccountStore store_;
  AttemptLimit signIns_;
  AttemptLimit registrations_;
  AttemptLimit resetRequests_;
  PasswordHasher hasher_;
  // What an unknown address's sign-in is checked against, so that it costs a wrong password's time.
  std::string unknownUserHash_;
  Router router_;
  HttpServer server_;
};

}  // namespace vevuru::account
