// The real vevuru-account-service program, started on 127.0.0.1:0 by a test and stopped with it.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vevuru::account::testing {

class ServiceProcess {
 public:
  // Starts the service with its data in `dataDir` and waits for its "listening on" line. With an
  // error log, the service's standard error goes to that file; with an open-file limit, the
  // service may not raise its own past it.
  explicit ServiceProcess(const std::filesystem::path& dataDir,
                          const std::vector<std::string>& extraArguments = {},
                          const std::filesystem::path& errorLog = {},
                          std::optional<rlim_t> openFileLimit = {});
  ~ServiceProcess();
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;

  // "http://127.0.0.1:PORT" or "https://127.0.0.1:PORT".
  const std::string& url() const { return url_; }
  pid_t pid() const { return pid_; }

  // Sends the signal and waits for the process; gives its wait status.
  int stop(int signal);

 private:
  pid_t pid_ = -1;
  int outputFd_ = -1;  // kept open: the service must not meet a closed standard output
  std::string url_;
};

// Runs the program with these arguments to its end; gives its exit code and what it wrote to
// standard error.
struct ProgramOutcome {
  int exitCode;
  std::string errorOutput;
};
ProgramOutcome runService(const std::vector<std::string>& arguments);

}  // namespace vevuru::account::testing
