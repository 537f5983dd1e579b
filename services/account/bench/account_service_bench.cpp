// Load on the real service over loopback: many clients at once sign in, load their lists, and
// star and unstar openings and variations for a fixed time. Prints requests per second, latency
// percentiles, the error count and whether every kept favourite is still there at the end.
//
//   account_service_bench [CLIENTS [SECONDS]]   (default 200 clients for 20 s)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ApiClient.hpp"
#include "ServiceProcess.hpp"
#include "TempDir.hpp"

namespace {

using namespace vevuru::account::testing;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

constexpr const char* kPassword = "correct horse";

struct ClientRun {
  std::string email;
  double signInMs = 0;
  std::vector<double> latenciesMs;  // of the requests after the sign-in
  std::size_t errors = 0;
  std::set<int> kept;  // favourites this client left starred
  std::string accessToken;
};

// Sends one request, timing it and counting any non-2xx answer as an error.
ApiReply timed(ClientRun& run, ApiClient& api, const std::string& method, const std::string& path,
               const json& body = nullptr) {
  const auto start = Clock::now();
  ApiReply reply = api.send(method, path, run.accessToken, body.is_null() ? "" : body.dump());
  run.latenciesMs.push_back(
      std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  if (reply.status < 200 || reply.status > 299) ++run.errors;
  return reply;
}

// A new connection per request, so that the 200 clients share the service's workers.
void load(const std::string& url, ClientRun& run, Clock::time_point end) {
  ApiClient api(url);
  const ApiReply signedIn =
      timed(run, api, "POST", "/auth/login", {{"email", run.email}, {"password", kPassword}});
  run.signInMs = run.latenciesMs.back();
  run.latenciesMs.clear();
  if (signedIn.status != 200) return;
  run.accessToken = signedIn.body.at("accessToken");
  for (int i = 1; Clock::now() < end; ++i) {
    const json favorite = {{"openingId", i}, {"openingName", "Opening"}, {"eco", "C20"}};
    const json variation = {{"openingId", i},
                            {"variationId", 100000 + i},
                            {"openingName", "Opening"},
                            {"variationName", "Variation"},
                            {"eco", "C21"}};
    timed(run, api, "GET", "/favorites");
    timed(run, api, "POST", "/favorites", favorite);
    timed(run, api, "GET", "/favorite-variations");
    timed(run, api, "POST", "/favorite-variations", variation);
    timed(run, api, "DELETE", "/favorite-variations/" + std::to_string(100000 + i));
    if (i % 2) {
      timed(run, api, "DELETE", "/favorites/" + std::to_string(i));
    } else {
      run.kept.insert(i);
    }
    timed(run, api, "GET", "/custom-openings");
  }
}

double percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(p * sorted.size()))];
}

}  // namespace

int main(int argc, char** argv) {
  const int clients = argc > 1 ? std::stoi(argv[1]) : 200;
  const int seconds = argc > 2 ? std::stoi(argv[2]) : 20;
  TempDir data;
  ServiceProcess service(data.path(), {}, data.path() / "service.log");

  std::vector<ClientRun> runs(clients);
  {
    // Accounts are made beforehand, a few at a time: sign-up is not what is measured.
    std::atomic<int> next{0};
    std::vector<std::thread> makers;
    for (unsigned t = 0; t < std::thread::hardware_concurrency(); ++t) {
      makers.emplace_back([&] {
        ApiClient api(service.url());
        for (int i; (i = next++) < clients;) {
          runs[i].email = "load" + std::to_string(i) + "@example.org";
          api.post("/auth/register",
                   {{"email", runs[i].email}, {"password", kPassword}, {"displayName", "Load"}});
        }
      });
    }
    for (auto& maker : makers) maker.join();
  }

  const auto start = Clock::now();
  const auto end = start + std::chrono::seconds(seconds);
  std::vector<std::thread> threads;
  for (ClientRun& run : runs) threads.emplace_back(load, service.url(), std::ref(run), end);
  for (auto& thread : threads) thread.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

  std::vector<double> latencies;
  std::vector<double> signIns;
  std::size_t errors = 0;
  std::size_t lost = 0;
  ApiClient checker(service.url());
  for (ClientRun& run : runs) {
    latencies.insert(latencies.end(), run.latenciesMs.begin(), run.latenciesMs.end());
    signIns.push_back(run.signInMs);
    errors += run.errors;
    std::set<int> listed;
    const ApiReply list = checker.get("/favorites", run.accessToken);
    if (list.status == 200) {
      for (const json& f : list.body.at("favorites")) listed.insert(f.at("openingId").get<int>());
    }
    for (int id : run.kept) lost += listed.count(id) ? 0 : 1;
  }
  std::sort(latencies.begin(), latencies.end());
  std::sort(signIns.begin(), signIns.end());
  const std::size_t requests = latencies.size() + signIns.size();
  std::printf("account service: %d clients for %.1f s over loopback\n", clients, elapsed);
  std::printf("  requests %zu, %.0f requests/s\n", requests, requests / elapsed);
  std::printf("  sign-in (Argon2id, all clients at once): p50 %.0f ms, p99 %.0f ms\n",
              percentile(signIns, 0.50), percentile(signIns, 0.99));
  std::printf("  lists and favourites: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
              percentile(latencies, 0.50), percentile(latencies, 0.99),
              latencies.empty() ? 0 : latencies.back());
  std::printf("  errors %zu, kept favourites lost %zu\n", errors, lost);
  return errors == 0 && lost == 0 ? 0 : 1;
}
