/*
 * Starts the service program as a child process with fork and execv and connects to it through
 * pipes. ServiceProcess reads the child's first line of standard output to learn its URL and keeps
 * that pipe open while the child runs. stop sends a signal, reaps the child and closes the pipe,
 * and the destructor does the same with SIGTERM. runService instead runs the program to its end
 * and collects its standard error.
 */
#include "service_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace vevuru::account::testing {
namespace {

constexpr std::string_view kReadyPrefix = "listening on ";

// Starts the program with its standard output (and, when asked, standard error) on pipes, or its
// standard error in a file, and with the open-file limit given.
pid_t spawn(const std::vector<std::string>& arguments, int& outputFd, int* errorFd,
            const std::filesystem::path& errorLog = {}, std::optional<rlim_t> openFileLimit = {}) {
  int output[2];
  int error[2];
  // The error pipe is made only when the caller asks for standard error through errorFd.
  if (pipe(output) != 0 || (errorFd && pipe(error) != 0)) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  // In the child, the redirections happen before exec so that the program inherits the pipes as
  // its standard output and error.
  if (pid == 0) {
    dup2(output[1], STDOUT_FILENO);
    if (errorFd) dup2(error[1], STDERR_FILENO);
    // The log file is opened for appending and replaces whatever standard error was before.
    if (!errorLog.empty()) {
      const int log = open(errorLog.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      dup2(log, STDERR_FILENO);
    }
    if (openFileLimit) {
      const rlimit limit{*openFileLimit, *openFileLimit};
      // The limit is set only in the child, so the test process keeps its own; exit code 126 tells
      // this failure apart from a failed exec, which exits with 127.
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(126);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(VEVURU_ACCOUNT_SERVICE));
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // The parent closes its copies of the write ends, so that a read gets end-of-file once the child
  // has closed its own.
  close(output[1]);
  outputFd = output[0];
  if (errorFd) {
    close(error[1]);
    *errorFd = error[0];
  }
  return pid;
}

std::string readAll(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t count;
  while ((count = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, count);
  close(fd);
  return text;
}

}  // namespace

ServiceProcess::ServiceProcess(const std::filesystem::path& dataDir,
                               const std::vector<std::string>& extraArguments,
                               const std::filesystem::path& errorLog,
                               std::optional<rlim_t> openFileLimit) {
  std::vector<std::string> arguments = {"--listen", "127.0.0.1:0", "--data", dataDir.string()};
  arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
  pid_ = spawn(arguments, outputFd_, nullptr, errorLog, openFileLimit);
  std::string line;
  char c;
  while (read(outputFd_, &c, 1) == 1 && c != '\n') line += c;
  if (!line.starts_with(kReadyPrefix)) {
    // The child is killed and reaped before the throw, so no running or zombie process is left
    // behind.
    stop(SIGKILL);
    throw std::runtime_error("the service did not start: \"" + line + "\"");
  }
  url_ = line.substr(kReadyPrefix.size());
}

ServiceProcess::~ServiceProcess() {
  if (pid_ > 0) stop(SIGTERM);
}

int ServiceProcess::stop(int signal) {
  int status = 0;
  if (pid_ > 0) {
    kill(pid_, signal);
    waitpid(pid_, &status, 0);
    // With pid_ at -1, a second stop and the destructor do nothing.
    pid_ = -1;
    close(outputFd_);
  }
  return status;
}

ProgramOutcome runService(const std::vector<std::string>& arguments) {
  int outputFd = -1;
  int errorFd = -1;
  const pid_t pid = spawn(arguments, outputFd, &errorFd);
  // Only standard error is collected here, so the read end of the output pipe is closed at once.
  close(outputFd);
  // readAll blocks until every writer has closed standard error, usually when the child exits, and
  // only then is the child reaped.
  std::string errorOutput = readAll(errorFd);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child that a signal ended gives -1 instead of an exit code.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::move(errorOutput)};
}

}  // namespace vevuru::account::testing
