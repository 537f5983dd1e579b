// The account service run in the test's own process, on a clock the test gives and with limits
// the test sets, served over HTTP on 127.0.0.1 as the program serves it.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "account/clock.hpp"
#include "account/options.hpp"
#include "account/service.hpp"

namespace vevuru::account::testing {

class InProcessService {
 public:
  // Options with the data in `dataDir` and a free port of 127.0.0.1, and few threads.
  static Options optionsFor(const std::filesystem::path& dataDir);

  // Starts serving; `clock` outlives the service, and so does what `hashing` uses.
  InProcessService(const Options& options, const Clock& clock,
                   PasswordHasher::Hashing hashing = PasswordHasher::argon2id());
  // Stops as SIGTERM stops the program: the requests in flight are answered first.
  ~InProcessService();
  InProcessService(const InProcessService&) = delete;
  InProcessService& operator=(const InProcessService&) = delete;

  // "http://127.0.0.1:PORT".
  const std::string& url() const { return url_; }

 private:
  Options options_;
  std::unique_ptr<AccountService> service_;
  std::string url_;
  std::thread serving_;
};

}  // namespace vevuru::account::testing
