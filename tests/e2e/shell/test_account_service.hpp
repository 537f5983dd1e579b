#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "shell_harness.hpp"

namespace vevuru::e2e::shell {

// Our account service, started for one test on a free port of 127.0.0.1 with its data in a
// folder of the test's, admitting the trainer's page; stopped at the end of the test. The
// trainer reaches it through the retargeted shell (VEVURU_E2E_ORIGIN = origin()).
class TestAccountService {
 public:
  // Starts it in the folder and waits until it listens; throws, with its last log line, when
  // it does not.
  explicit TestAccountService(const std::filesystem::path& folder);
  ~TestAccountService();
  TestAccountService(const TestAccountService&) = delete;
  TestAccountService& operator=(const TestAccountService&) = delete;

  // Where it listens, http://127.0.0.1:PORT.
  const std::string& origin() const { return origin_; }
  // Its request log (method, path and status of each request; never a token).
  std::filesystem::path log() const { return folder_ / "service.log"; }

  struct Reply {
    int status;
    std::string body;
  };
  // One request with a JSON body; nothing when the service cannot be reached.
  std::optional<Reply> post(const std::string& path, const nlohmann::json& body) const;

  // Stops it (SIGTERM) and gives its exit code; nothing when it did not end in time.
  std::optional<int> stop();

 private:
  std::filesystem::path folder_;
  Process process_;
  std::string origin_;
  int port_ = 0;
  bool stopped_ = false;
};

}  // namespace vevuru::e2e::shell
