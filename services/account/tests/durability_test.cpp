// A write that was acknowledged survives the service being stopped or killed in the middle of a
// stream of writes, and the database stays sound.
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <atomic>
#include <set>
#include <thread>

#include "api_client.hpp"
#include "service_process.hpp"
#include "temp_dir.hpp"

namespace vevuru::account::testing {
namespace {

using nlohmann::json;

// Eight clients write side by side until 400 writes in all have been answered. Then the service is
// stopped.
constexpr int kWriters = 8;
constexpr int kAcknowledgedBeforeTheStop = 400;

// Holds only writes the service answered as done. A write with no answer is not recorded.
struct Writer {
  SignedIn session;
  std::set<int> favorites;          // opening ids whose add was acknowledged
  std::set<std::string> customIds;  // ids of acknowledged custom openings
};

// Writes until the service stops answering: favourites and custom openings in turn, and between
// them removals that are refused, which share a commit with the others and must undo only
// themselves.
void write(const std::string& url, Writer& writer, std::atomic<int>& acknowledged) {
  ApiClient api(url);
  const std::string& token = writer.session.accessToken;
  // The turns follow `i`. A multiple of 3 removes an id never added and must get 404. Other odd
  // values add a favourite, and other even values add a custom opening. So i=1 is a favourite, i=2
  // a custom opening and i=3 a removal.
  for (int i = 1;; ++i) {
    if (i % 3 == 0) {
      if (api.remove("/favorites/" + std::to_string(1000000 + i), token).status != 404) return;
    } else if (i % 2) {
      const ApiReply reply = api.post(
          "/favorites",
          {{"openingId", i}, {"openingName", "Line " + std::to_string(i)}, {"eco", "A00"}}, token);
      if (reply.status != 201) return;
      writer.favorites.insert(i);
    } else {
      const ApiReply reply =
          api.post("/custom-openings",
                   {{"name", "Line " + std::to_string(i)},
                    {"description", ""},
                    {"side", "white"},
                    {"moveSequenceSan", {"Nf3"}},
                    {"moveSequenceUci", {"g1f3"}},
                    {"startingFen", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
                    {"finalFen", "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1"}},
                   token);
      if (reply.status != 201) return;
      writer.customIds.insert(reply.body.at("customOpening").at("id"));
    }
    // Refused removals count here as well. Any other status ends the writer, which is how each one
    // notices the stop.
    ++acknowledged;
  }
}

// Returns the first row of SQLite's integrity check, which is "ok" for a sound file, or "cannot
// open". It opens the file read-only so the check changes nothing.
std::string integrityCheck(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr);
    if (sqlite3_step(statement) == SQLITE_ROW) {
      result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return result;
}

TEST(DurabilityTest, AStopInTheMiddleOfWritesKeepsEveryAcknowledgedWrite) {
  struct Case {
    const char* name;
    int signal;
  };
  for (const Case& c : {Case{"SIGKILL", SIGKILL}, Case{"SIGTERM", SIGTERM}}) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each signal, so the second case does not start from what the first left.
    TempDir data;
    std::vector<Writer> writers(kWriters);
    {
      ServiceProcess service(data.path());
      ApiClient api(service.url());
      for (Writer& writer : writers) writer.session = api.signUp(uniqueEmail());
      std::atomic<int> acknowledged{0};
      std::vector<std::thread> threads;
      for (Writer& writer : writers) {
        threads.emplace_back(write, service.url(), std::ref(writer), std::ref(acknowledged));
      }
      while (acknowledged < kAcknowledgedBeforeTheStop) std::this_thread::yield();
      // Returns the wait status that is checked below.
      const int status = service.stop(c.signal);
      // Writers end once their next request fails, so joining waits for them to notice the stop.
      for (auto& thread : threads) thread.join();
      if (c.signal == SIGKILL) {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
      } else {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a clean stop";
      }
    }

    {
      // Restarted on the same folder. The earlier sessions' tokens are used to read back what was
      // written.
      ServiceProcess restarted(data.path());
      ApiClient api(restarted.url());
      for (const Writer& writer : writers) {
        const std::string& token = writer.session.accessToken;
        const ApiReply favoriteList = api.get("/favorites", token);
        const ApiReply customList = api.get("/custom-openings", token);
        std::set<int> favorites;
        for (const json& f : favoriteList.body.at("favorites")) {
          favorites.insert(f.at("openingId").get<int>());
        }
        std::set<std::string> customIds;
        for (const json& line : customList.body.at("customOpenings")) {
          customIds.insert(line.at("id").get<std::string>());
        }
        // The sets are sorted, so `includes` checks that every acknowledged favourite came back.
        EXPECT_TRUE(std::includes(favorites.begin(), favorites.end(), writer.favorites.begin(),
                                  writer.favorites.end()));
        EXPECT_TRUE(std::includes(customIds.begin(), customIds.end(), writer.customIds.begin(),
                                  writer.customIds.end()));
        // A write under way when the service died may have landed without its answer.
        EXPECT_LE(favorites.size(), writer.favorites.size() + 1);
        // Each writer has one request in flight at a time, so at most one unacknowledged write per
        // kind can appear.
        EXPECT_LE(customIds.size(), writer.customIds.size() + 1);
      }
    }
    // Runs after the restarted service has stopped, on the file both runs used.
    EXPECT_EQ(integrityCheck(data.path() / "accounts.db"), "ok");
  }
}

}  // namespace
}  // namespace vevuru::account::testing
