// The program's command line and its start-up failures.
#include <gtest/gtest.h>

#include <sched.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "account/process_limits.hpp"
#include "patience.hpp"
#include "service_process.hpp"
#include "temp_dir.hpp"

namespace vevuru::account::testing {
namespace {

// Each case runs the program once with its arguments and expects its exit status and a phrase of
// its error output. Every case where an option is faulty or missing expects 2, and every case with
// a sound command line that fails while starting expects 1.
TEST(CommandLineTest, AFaultyStartEndsWithAReason) {
  TempDir data;
  const std::string dir = data.path().string();
  // A file where `--data` expects a folder, for the "data folder is a file" case.
  std::ofstream(data.path() / "plain-file") << "not a folder";
  ServiceProcess running(data.path() / "running");
  const std::string takenPort = running.url().substr(running.url().rfind(':') + 1);

  TempDir newer;
  {
    // A database whose user_version of 99 the service must take as newer than its own, so starting
    // on this folder has to fail.
    sqlite3* db = nullptr;
    sqlite3_open((newer.path() / "accounts.db").c_str(), &db);
    sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }

  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
    std::string reason;
  };
  // Apart from the option under test, each case gives a valid listen address and an existing
  // folder, so only that option can cause the failure.
  const std::vector<Case> cases = {
      {"nothing", {}, 2, "--listen is required"},
      {"no data folder", {"--listen", "127.0.0.1:0"}, 2, "--data is required"},
      {"no port", {"--listen", "127.0.0.1", "--data", dir}, 2, "HOST:PORT"},
      {"port out of range", {"--listen", "127.0.0.1:70000", "--data", dir}, 2, "the port"},
      {"lifetime 0",
       {"--listen", "127.0.0.1:0", "--data", dir, "--access-ttl", "0"},
       2,
       "--access-ttl"},
      {"lifetime not a number",
       {"--listen", "127.0.0.1:0", "--data", dir, "--access-ttl", "9x"},
       2,
       "--access-ttl"},
      {"grace beyond five minutes",
       {"--listen", "127.0.0.1:0", "--data", dir, "--refresh-grace", "301"},
       2,
       "--refresh-grace"},
      {"no I/O threads",
       {"--listen", "127.0.0.1:0", "--data", dir, "--io-threads", "0"},
       2,
       "--io-threads"},
      {"no hash threads",
       {"--listen", "127.0.0.1:0", "--data", dir, "--hash-threads", "0"},
       2,
       "--hash-threads"},
      {"waiting places not a number",
       {"--listen", "127.0.0.1:0", "--data", dir, "--hash-waiting", "-1"},
       2,
       "--hash-waiting"},
      {"certificate without key",
       {"--listen", "127.0.0.1:0", "--data", dir, "--tls-cert", "c"},
       2,
       "go together"},
      {"unknown option",
       {"--listen", "127.0.0.1:0", "--data", dir, "--verbose", "1"},
       2,
       "unknown option --verbose"},
      {"option without value",
       {"--listen", "127.0.0.1:0", "--data", dir, "--origin"},
       2,
       "--origin needs a value"},
      {"certificate files missing",
       {"--listen", "127.0.0.1:0", "--data", dir, "--tls-cert", dir + "/none.pem", "--tls-key",
        dir + "/none.key"},
       1,
       "cannot use the TLS certificate"},
      {"data folder is a file",
       {"--listen", "127.0.0.1:0", "--data", dir + "/plain-file"},
       1,
       "plain-file"},
      {"port taken",
       {"--listen", "127.0.0.1:" + takenPort, "--data", dir},
       1,
       "cannot listen on 127.0.0.1:" + takenPort},
      {"database of a newer service",
       {"--listen", "127.0.0.1:0", "--data", newer.path().string()},
       1,
       "newer than this service's"},
  };
  for (const Case& c : cases) {
    // Names the case in any failure below. Each failure message also prints the program's error
    // output.
    SCOPED_TRACE(c.name);
    const ProgramOutcome outcome = runService(c.arguments);
    EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.errorOutput;
    EXPECT_NE(outcome.errorOutput.find(c.reason), std::string::npos) << outcome.errorOutput;
  }
}

// The threads of a running process by their names.
std::map<std::string, int> threadsOf(pid_t pid) {
  std::map<std::string, int> names;
  for (const auto& task : std::filesystem::directory_iterator(std::filesystem::path("/proc") /
                                                              std::to_string(pid) / "task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    ++names[name];
  }
  return names;
}

// The threads once `io` of them serve connections: the service starts those after it says it
// listens, and every other thread before.
std::map<std::string, int> threadsServing(pid_t pid, int io) {
  std::map<std::string, int> names;
  // Re-reads the threads until `io` of them are named "io". The assignment inside the check keeps
  // the last reading, which is the one returned.
  eventually([&] { return (names = threadsOf(pid))["io"] >= io; });
  return names;
}

// The program's own thread: the process's name, cut to 15 characters.
constexpr const char* kMainThread = "vevuru-account-";

TEST(CommandLineTest, TheThreadsFollowTheOptionsAndByDefaultTheProcessorsItMayRunOn) {
  TempDir data;
  {
    // With explicit counts, the thread names must match these numbers whatever the machine has.
    ServiceProcess service(data.path(), {"--io-threads", "3", "--hash-threads", "2"});
    EXPECT_EQ(
        threadsServing(service.pid(), 3),
        (std::map<std::string, int>{
            {"io", 3}, {"hash", 2}, {"commits", 1}, {"log", 1}, {"stopper", 1}, {kMainThread, 1}}));
  }
  // Started on two processors of a machine that may have more, as in a container: the defaults
  // count the processors the process may run on, not the machine's, and hash on one of the two.
  // The service inherits this thread's affinity.
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  // Uses at most two processors. On a machine allowed only one, the test runs with one.
  const int processors = std::min(2, CPU_COUNT(&before));
  cpu_set_t pinned;
  CPU_ZERO(&pinned);
  // Takes the first `processors` CPUs this thread may run on. The loop ends because `before` holds
  // at least that many.
  for (int cpu = 0; CPU_COUNT(&pinned) < processors; ++cpu) {
    if (CPU_ISSET(cpu, &before)) CPU_SET(cpu, &pinned);
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof pinned, &pinned), 0);
  // The program's own count follows the narrowed affinity, not the machine's processors.
  EXPECT_EQ(processorCount(), static_cast<unsigned>(processors));
  std::map<std::string, int> threads;
  try {
    ServiceProcess service(data.path());
    threads = threadsServing(service.pid(), processors);
  } catch (...) {
    sched_setaffinity(0, sizeof before, &before);
    throw;
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
  // By default there is one "io" thread per allowed processor and one "hash" thread.
  EXPECT_EQ(threads, (std::map<std::string, int>{{"io", processors},
                                                 {"hash", 1},
                                                 {"commits", 1},
                                                 {"log", 1},
                                                 {"stopper", 1},
                                                 {kMainThread, 1}}));
}

}  // namespace
}  // namespace vevuru::account::testing
