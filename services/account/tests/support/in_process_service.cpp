/*
 * Runs the account service on a background thread of the test process, built and bound in the
 * constructor and stopped and joined in the destructor.
 */
#include "in_process_service.hpp"

#include "account/secrets.hpp"

namespace vevuru::account::testing {

Options InProcessService::optionsFor(const std::filesystem::path& dataDir) {
  Options options;
  options.host = "127.0.0.1";
  options.port = 0;
  options.dataDir = dataDir;
  options.limits.ioThreads = 2;
  options.limits.hashThreads = 1;
  return options;
}

InProcessService::InProcessService(const Options& options, const Clock& clock,
                                   PasswordHasher::Hashing hashing)
    : options_(options) {
  initSecrets();
  service_ = std::make_unique<AccountService>(options_, clock, std::move(hashing));
  // The service binds before the serving thread starts, so url() is ready when the constructor
  // returns.
  url_ = service_->bind();
  serving_ = std::thread([this] { service_->run(); });
}

InProcessService::~InProcessService() {
  service_->stop();
  serving_.join();
}

}  // namespace vevuru::account::testing
