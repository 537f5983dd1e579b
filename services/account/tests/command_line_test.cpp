// The program's command line and its start-up failures.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>

#include "service_process.hpp"
#include "temp_dir.hpp"

namespace vevuru::account::testing {
namespace {

TEST(CommandLineTest, AFaultyStartEndsWithAReason) {
  TempDir data;
  const std::string dir = data.path().string();
  std::ofstream(data.path() / "plain-file") << "not a folder";
  ServiceProcess running(data.path() / "running");
  const std::string takenPort = running.url().substr(running.url().rfind(':') + 1);

  TempDir newer;
  {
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
    SCOPED_TRACE(c.name);
    const ProgramOutcome outcome = runService(c.arguments);
    EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.errorOutput;
    EXPECT_NE(outcome.errorOutput.find(c.reason), std::string::npos) << outcome.errorOutput;
  }
}

}  // namespace
}  // namespace vevuru::account::testing
