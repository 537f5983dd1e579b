// Before the X headers that the harness brings: their macros clash with names in it.
#include <httplib.h>

#include "test_account_service.hpp"

#include <signal.h>
#include <sys/wait.h>

#include <regex>
#include <stdexcept>

namespace vevuru::e2e::shell {

namespace fs = std::filesystem;

namespace {

const fs::path kAccountService = VEVURU_ACCOUNT_SERVICE;
// The origin of the trainer's page, which the service must admit.
constexpr const char* kPageOrigin = "vevuru://localhost";

}  // namespace

TestAccountService::TestAccountService(const fs::path& folder) : folder_(folder) {
  fs::create_directories(folder_);
  const fs::path ready = folder_ / "listening.txt";
  process_ = start(
      kAccountService,
      {"--listen", "127.0.0.1:0", "--data", (folder_ / "data").string(), "--origin", kPageOrigin},
      {}, log(), ready);
  // When ready it prints one line, "listening on http://127.0.0.1:PORT".
  static const std::regex kListeningLine(R"(listening on (http://127\.0\.0\.1:([0-9]+)))");
  bool ended = false;
  pollUntil(kBusyMachine, [&] {
    const auto all = lines(ready);
    if (std::smatch line; !all.empty() && std::regex_match(all.front(), line, kListeningLine)) {
      origin_ = line[1];
      port_ = std::stoi(line[2]);
      return true;
    }
    int status = 0;
    ended = waitpid(process_.pid, &status, WNOHANG) == process_.pid;
    return ended;
  });
  if (origin_.empty()) {
    if (!ended) process_.waitForExit(0ms);  // still not listening after all this time: killed
    const auto logged = lines(log());
    throw std::runtime_error("the account service did not listen: " +
                             (logged.empty() ? std::string("(no log line)") : logged.back()));
  }
}

TestAccountService::~TestAccountService() {
  if (!stopped_) stop();
}

std::optional<TestAccountService::Reply> TestAccountService::post(
    const std::string& path, const nlohmann::json& body) const {
  httplib::Client client("127.0.0.1", port_);
  const auto reply = client.Post(path, body.dump(), "application/json");
  if (!reply) return std::nullopt;
  return Reply{reply->status, reply->body};
}

std::optional<int> TestAccountService::stop() {
  stopped_ = true;
  kill(process_.pid, SIGTERM);
  return process_.waitForExit();
}

}  // namespace vevuru::e2e::shell
