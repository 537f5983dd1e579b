// The account service: the API's operations on the store, served over HTTP or HTTPS.
#pragma once

#include <memory>
#include <string>

#include <httplib.h>

#include "account/AccountStore.hpp"
#include "account/Options.hpp"
#include "account/Outbox.hpp"
#include "account/RateLimiter.hpp"
#include "account/Router.hpp"

namespace vevuru::account {

class AccountService {
 public:
  // Opens (or creates) DIR/accounts.db; throws std::runtime_error when that or TLS setup fails.
  explicit AccountService(const Options& options);

  // Binds the listening socket; gives its address, e.g. "http://127.0.0.1:47821".
  std::string bind();
  // Serves until stop(); requests in flight are answered first.
  void run();
  void stop();

 private:
  void addRoutes();
  std::string resetLink(const std::string& token) const;

  Options options_;
  AccountStore store_;
  Outbox outbox_;
  RateLimiter signInsPerAddress_;
  RateLimiter signInsPerClient_;
  RateLimiter resetRequestsPerAddress_;
  RateLimiter resetRequestsPerClient_;
  Router router_;
  std::unique_ptr<httplib::Server> server_;
  int listeningSocket_ = -1;
};

}  // namespace vevuru::account
