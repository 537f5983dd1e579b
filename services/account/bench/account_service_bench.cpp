// The real service under load over loopback, in six runs, printed as figures:
//  1. one kept-alive connection: how long its first and its later requests take, and ten
//     requests pipelined;
//  2. GET /favorites from 50 kept-alive clients, beside a bare server of the same library that
//     answers the same bytes, in alternating rounds;
//  3. 200 kept-alive clients, each from an address of its own, reading alone and, in the
//     alternating rounds, every other request a write, by the same load generator as run 2;
//  4. the 50 readers of run 2 alone and, in the alternating rounds, beside a burst of 100, of 400
//     and of one more than the hash queue has places for sign-ins sent at once, each from an
//     address of its own: the reads' p99 against alone, and how many sign-ins were taken;
//  5. 200 kept-alive clients, each from an address of its own, mixing sign-ins (from as many as
//     the hash queue has places, which keeps every hash slot busy), reads and writes;
//  6. a normal client beside 1,000 connections that trickle their heads and 2,000 kept-alive
//     ones that wait.
//
//   account_service_bench [MIXED_SECONDS]   (default 60)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <latch>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/options.hpp"
#include "account/process_limits.hpp"
#include "load.hpp"
#include "raw_http.hpp"
#include "service_process.hpp"
#include "temp_dir.hpp"

namespace {

using namespace vevuru::account::testing;
using namespace vevuru::account::bench;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

constexpr const char* kPassword = "correct horse";
constexpr auto kPatience = 30s;  // an answer later than this is a timeout
constexpr auto kIdleLimit = 4s;  // a connection unused for longer is opened anew
// The load generator's rounds, taken in turn with what they are compared with.
constexpr int kRounds = 3;
constexpr auto kRoundLength = 3s;
constexpr unsigned kClientThreads = 4;

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(p * values.size()))];
}

// A client of its own address on one kept-alive connection, opened again when it is lost.
class Client {
 public:
  Client(std::string url, std::string from) : url_(std::move(url)), from_(std::move(from)) {}

  struct Outcome {
    std::optional<RawAnswer> answer;
    double millis;
    bool timedOut;
    bool ok() const { return answer && answer->result_int() / 100 == 2; }
  };

  Outcome call(const char* method, const std::string& path, const std::string& body = "") {
    const auto start = Clock::now();
    // The service closes connections idle for five seconds; a browser opens a new one then.
    if (!connection_ || start - lastUsed_ > kIdleLimit) {
      connection_ = std::make_unique<RawConnection>(url_, from_);
    }
    std::optional<RawAnswer> answer;
    if (connection_->send(requestText(method, path, body, accessToken))) {
      answer = connection_->receive(kPatience);
    }
    const double millis = millisSince(start);
    lastUsed_ = Clock::now();
    if (!answer || !answer->keep_alive()) connection_.reset();
    return {std::move(answer), millis, !answer && millis >= kPatience.count() * 1000.0};
  }

  std::string accessToken;

 private:
  std::string url_;
  std::string from_;
  std::unique_ptr<RawConnection> connection_;
  Clock::time_point lastUsed_;
};

// A client from `from`, signed in to an account it has just made.
Client signedUp(const std::string& url, const std::string& email,
                const std::string& from = "127.0.0.1") {
  Client client(url, from);
  const json account = {{"email", email}, {"password", kPassword}, {"displayName", "Bench"}};
  const json session =
      json::parse(client.call("POST", "/auth/register", account.dump()).answer->body());
  client.accessToken = session.at("accessToken");
  return client;
}

void keptAliveLatency(const std::string& url) {
  Client client = signedUp(url, "latency@example.org");
  std::vector<double> later;
  const double first = client.call("GET", "/favorites").millis;
  for (int i = 0; i < 200; ++i) later.push_back(client.call("GET", "/favorites").millis);

  RawConnection pipelined(url);
  std::string ten;
  for (int i = 0; i < 10; ++i) ten += requestText("GET", "/favorites", "", client.accessToken);
  const auto start = Clock::now();
  pipelined.send(ten);
  int answered = 0;
  while (answered < 10 && pipelined.receive()) ++answered;
  std::printf(
      "kept alive: the request after sign-up %.2f ms, the next 200 p50 %.2f ms, p99 %.2f ms\n",
      first, percentile(later, 0.5), percentile(later, 0.99));
  std::printf("  ten pipelined requests: %d answers in %.2f ms\n", answered, millisSince(start));
}

void throughputBesideBareServer(const std::string& url) {
  Client client = signedUp(url, "reader@example.org");
  for (int id = 1; id <= 5; ++id) {
    client.call(
        "POST", "/favorites",
        json{{"openingId", id}, {"openingName", "Sicilian Defense"}, {"eco", "B20"}}.dump());
  }
  const std::string request = requestText("GET", "/favorites", "", client.accessToken);
  BareServer bare(client.call("GET", "/favorites").answer->body());

  constexpr std::size_t kClients = 50;
  const std::vector<Cycle> cycles(kClients, Cycle{{request}});
  std::vector<double> service;
  std::vector<double> floor;
  std::size_t failures = 0;
  for (int round = 0; round < kRounds; ++round) {
    const Tally ours = drive(endpointOf(url), cycles, kRoundLength, kClientThreads);
    const Tally bares = drive(bare.endpoint(), cycles, kRoundLength, kClientThreads);
    service.push_back(ours.perSecond());
    floor.push_back(bares.perSecond());
    failures += ours.failures + bares.failures;
  }
  const double ours = percentile(service, 0.5);
  const double bares = percentile(floor, 0.5);
  std::printf("GET /favorites, %zu kept-alive clients, median of %d rounds of %lld s:\n", kClients,
              kRounds, static_cast<long long>(kRoundLength.count()));
  std::printf(
      "  the service %.0f/s, a bare server of the same library %.0f/s: %.2f of it; "
      "failures %zu\n",
      ours, bares, ours / bares, failures);
}

// The p50 and p99 of each round's answers, as the median over the rounds and their range, and the
// slowest answer of all.
struct RoundFigures {
  std::vector<double> p50;
  std::vector<double> p99;
  double slowest = 0;
  void add(const std::vector<double>& millis) {
    p50.push_back(percentile(millis, 0.5));
    p99.push_back(percentile(millis, 0.99));
    slowest = std::max(slowest, percentile(millis, 1));
  }
  void print(const char* what) const {
    std::printf("  %s: p50 %.2f ms, p99 %.2f ms (%.2f-%.2f over rounds), max %.2f ms\n", what,
                percentile(p50, 0.5), percentile(p99, 0.5), percentile(p99, 0), percentile(p99, 1),
                slowest);
  }
};

void readsBesideWrites(const std::string& url) {
  constexpr std::size_t kClients = 200;
  std::vector<Cycle> readsAlone(kClients);
  std::vector<Cycle> halfWrites(kClients);
  std::vector<std::thread> signUps;
  for (unsigned t = 0; t < kClientThreads; ++t) {
    signUps.emplace_back([&, t] {
      for (std::size_t c = t; c < kClients; c += kClientThreads) {
        const std::string token =
            signedUp(url, "mixer" + std::to_string(c) + "@example.org", clientAddress(c))
                .accessToken;
        const std::string list = requestText("GET", "/favorites", "", token);
        const std::string lines = requestText("GET", "/custom-openings", "", token);
        const json star = {{"openingId", 1}, {"openingName", "Opening"}, {"eco", "C20"}};
        readsAlone[c] = {{list}, {lines}};
        halfWrites[c] = {{list},
                         {requestText("POST", "/favorites", star.dump(), token), true},
                         {lines},
                         {requestText("DELETE", "/favorites/1", "", token), true}};
      }
    });
  }
  for (auto& thread : signUps) thread.join();

  RoundFigures alone;
  RoundFigures besideWrites;
  RoundFigures writes;
  std::size_t failures = 0;
  for (int round = 0; round < kRounds; ++round) {
    const Tally read = drive(endpointOf(url), readsAlone, kRoundLength, kClientThreads);
    const Tally mixed = drive(endpointOf(url), halfWrites, kRoundLength, kClientThreads);
    alone.add(read.readMillis);
    besideWrites.add(mixed.readMillis);
    writes.add(mixed.writeMillis);
    failures += read.failures + mixed.failures;
  }
  std::printf(
      "%zu kept-alive clients, each from its own address, reads alone and every other request a "
      "write, median of %d rounds of %lld s each:\n",
      kClients, kRounds, static_cast<long long>(kRoundLength.count()));
  alone.print("reads alone");
  besideWrites.print("reads beside writes");
  writes.print("writes");
  std::printf("  reads p99 beside writes / alone: %.2f; failures %zu\n",
              percentile(besideWrites.p99, 0.5) / percentile(alone.p99, 0.5), failures);
}

// Reads from kBurstReaders kept-alive clients, alone and beside bursts of sign-ins sent at once on
// connections of their own, each for an account of its own from an address of its own.
constexpr std::size_t kBurstReaders = 50;
constexpr std::size_t kFirstBurstClient = 1000;  // past every other run's client addresses

void readsBesideSignInBursts(const std::string& url, std::size_t hashPlaces) {
  const std::vector<std::size_t> bursts = {100, 400, hashPlaces + 100};
  const std::size_t accounts = *std::max_element(bursts.begin(), bursts.end());
  const auto accountOf = [](std::size_t n) { return "burst" + std::to_string(n) + "@example.org"; };
  // Made in groups that the hash queue takes whole.
  const std::size_t atOnce = std::min<std::size_t>(50, hashPlaces);
  for (std::size_t first = 0; first < accounts; first += atOnce) {
    std::vector<std::string> signUps;
    for (std::size_t n = first; n < std::min(accounts, first + atOnce); ++n) {
      const json account = {{"email", accountOf(n)}, {"password", kPassword}, {"displayName", "B"}};
      signUps.push_back(requestText("POST", "/auth/register", account.dump()));
    }
    sendAtOnce(endpointOf(url), signUps, kFirstBurstClient + first, kClientThreads);
  }
  const std::string token = signedUp(url, "burst-reader@example.org").accessToken;
  const std::vector<Cycle> readers(kBurstReaders,
                                   Cycle{{requestText("GET", "/favorites", "", token)}});

  std::printf(
      "reads from %zu kept-alive clients, alone and beside sign-ins sent at once, each for an "
      "account and from an address of its own (the hash queue has %zu places), median of %d "
      "rounds:\n",
      kBurstReaders, hashPlaces, kRounds);
  for (const std::size_t burst : bursts) {
    std::vector<std::string> signIns;
    for (std::size_t n = 0; n < burst; ++n) {
      signIns.push_back(requestText("POST", "/auth/login",
                                    json{{"email", accountOf(n)}, {"password", kPassword}}.dump()));
    }
    RoundFigures alone;
    RoundFigures beside;
    std::vector<double> taken;
    std::vector<double> refusalMillis;
    std::vector<double> takenMillis;
    std::size_t failures = 0;
    for (int round = 0; round < kRounds; ++round) {
      const Tally quiet = drive(endpointOf(url), readers, kRoundLength, kClientThreads);
      std::atomic<bool> burstDone = false;
      std::vector<Answered> answers;
      std::thread burster([&] {
        answers = sendAtOnce(endpointOf(url), signIns, kFirstBurstClient, kClientThreads);
        burstDone = true;
      });
      const Tally busy = drive(endpointOf(url), readers, kPatience, kClientThreads, &burstDone);
      burster.join();
      alone.add(quiet.readMillis);
      beside.add(busy.readMillis);
      failures += quiet.failures + busy.failures;
      std::size_t admitted = 0;
      for (const Answered& answer : answers) {
        if (answer.status == 200) {
          ++admitted;
          takenMillis.push_back(answer.millis);
        } else if (answer.status == 503) {
          refusalMillis.push_back(answer.millis);
        } else {
          ++failures;
        }
      }
      taken.push_back(static_cast<double>(admitted));
    }
    std::printf("  a burst of %zu sign-ins:\n", burst);
    alone.print("reads alone");
    beside.print("reads beside it");
    std::printf(
        "    reads p99 beside it / alone: %.2f; sign-ins taken %.0f of %zu (median), answered "
        "p99 %.0f ms; refused 503 %zu, p99 %.1f ms after sending; other failures %zu\n",
        percentile(beside.p99, 0.5) / percentile(alone.p99, 0.5), percentile(taken, 0.5), burst,
        percentile(takenMillis, 0.99), refusalMillis.size(), percentile(refusalMillis, 0.99),
        failures);
  }
}

struct MixedRun {
  std::vector<std::string> emails;  // its accounts, signed in with in turn
  std::vector<double> signIns;
  std::vector<double> reads;
  std::vector<double> writes;
  std::size_t errors = 0;
  std::size_t timeouts = 0;
  bool signsIn = false;  // again and again, or only reads and writes with its last sign-up's
  std::size_t busy = 0;  // sign-ups refused for a full hash queue
  std::set<int> kept;    // favourites left starred
  std::string accessToken;
};

// Sign-ins per account in the run, within the service's limit for one address.
constexpr std::size_t kSignInsPerAccount = 20;
constexpr std::size_t kAccountsPerClient = 5;

void mix(const std::string& url, const std::string& from, MixedRun& run, std::latch& ready,
         std::chrono::seconds length) {
  Client client(url, from);
  const auto count = [&](const Client::Outcome& outcome, std::vector<double>& latencies) {
    latencies.push_back(outcome.millis);
    if (outcome.timedOut) {
      ++run.timeouts;
    } else if (!outcome.ok()) {
      ++run.errors;
    }
  };
  // All the clients' sign-ups together are more than the hash queue has places on a small
  // machine: one refused goes again when the service says, as a client should.
  for (const std::string& email : run.emails) {
    const json account = {{"email", email}, {"password", kPassword}, {"displayName", "Load"}};
    for (;;) {
      const Client::Outcome signedUp = client.call("POST", "/auth/register", account.dump());
      if (signedUp.answer && signedUp.answer->result_int() == 503) {
        ++run.busy;
        std::this_thread::sleep_for(std::chrono::seconds(
            std::stoi(std::string((*signedUp.answer)[boost::beast::http::field::retry_after]))));
        continue;
      }
      if (signedUp.ok()) {
        run.accessToken = json::parse(signedUp.answer->body()).at("accessToken");
      } else {
        ++run.errors;
      }
      break;
    }
  }
  client.accessToken = run.accessToken;
  ready.arrive_and_wait();
  const auto end = Clock::now() + length;
  for (std::size_t round = 0, id = 1; Clock::now() < end; ++round) {
    if (run.signsIn && round < kSignInsPerAccount * run.emails.size()) {
      const json signIn = {{"email", run.emails[round % run.emails.size()]},
                           {"password", kPassword}};
      client.accessToken.clear();
      const Client::Outcome signedIn = client.call("POST", "/auth/login", signIn.dump());
      count(signedIn, run.signIns);
      if (signedIn.ok()) {
        run.accessToken = json::parse(signedIn.answer->body()).at("accessToken");
        run.kept.clear();
      }
      client.accessToken = run.accessToken;
    }
    // Until a sign-in has worked there is nothing to read or write with.
    if (run.accessToken.empty()) {
      if (round + 1 < kSignInsPerAccount * run.emails.size()) continue;
      break;
    }
    for (int i = 0; i < 3 && Clock::now() < end; ++i, ++id) {
      const std::string opening = std::to_string(id);
      const std::string variation = std::to_string(100000 + id);
      count(client.call("GET", "/favorites"), run.reads);
      const Client::Outcome starred =
          client.call("POST", "/favorites",
                      json{{"openingId", id}, {"openingName", "Opening"}, {"eco", "C20"}}.dump());
      count(starred, run.writes);
      count(client.call("GET", "/favorite-variations"), run.reads);
      count(client.call("POST", "/favorite-variations",
                        json{{"openingId", id},
                             {"variationId", 100000 + id},
                             {"openingName", "Opening"},
                             {"variationName", "Variation"},
                             {"eco", "C21"}}
                            .dump()),
            run.writes);
      count(client.call("DELETE", "/favorite-variations/" + variation), run.writes);
      if (id % 2) {
        count(client.call("DELETE", "/favorites/" + opening), run.writes);
      } else if (starred.ok()) {
        // Acknowledged, so it must still be there at the end.
        run.kept.insert(static_cast<int>(id));
      }
      count(client.call("GET", "/custom-openings"), run.reads);
    }
  }
}

// As many clients sign in as the hash queue has places, up to all of them: every place is busy,
// and none is refused.
bool mixedLoad(const std::string& url, int seconds, std::size_t hashPlaces) {
  constexpr std::size_t kClients = 200;
  const std::size_t signers = std::min(kClients, hashPlaces);
  std::vector<MixedRun> runs(kClients);
  for (std::size_t c = 0; c < kClients; ++c) {
    runs[c].signsIn = c < signers;
    for (std::size_t a = 0; a < kAccountsPerClient; ++a) {
      runs[c].emails.push_back("load" + std::to_string(c) + "-" + std::to_string(a) +
                               "@example.org");
    }
  }
  // Every client makes its accounts first; all start together once each has.
  std::latch ready(kClients + 1);
  std::vector<std::thread> threads;
  for (std::size_t c = 0; c < kClients; ++c) {
    threads.emplace_back(mix, url, clientAddress(c), std::ref(runs[c]), std::ref(ready),
                         std::chrono::seconds(seconds));
  }
  ready.arrive_and_wait();
  const auto start = Clock::now();
  for (auto& thread : threads) thread.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

  std::vector<double> signIns;
  std::vector<double> reads;
  std::vector<double> writes;
  std::size_t errors = 0;
  std::size_t timeouts = 0;
  std::size_t busy = 0;
  std::size_t served = 0;
  std::size_t lost = 0;
  Client checker(url, "127.0.0.1");
  for (const MixedRun& run : runs) {
    signIns.insert(signIns.end(), run.signIns.begin(), run.signIns.end());
    reads.insert(reads.end(), run.reads.begin(), run.reads.end());
    writes.insert(writes.end(), run.writes.begin(), run.writes.end());
    errors += run.errors;
    timeouts += run.timeouts;
    busy += run.busy;
    served += run.reads.empty() ? 0 : 1;
    checker.accessToken = run.accessToken;
    std::set<int> listed;
    if (const auto list = checker.call("GET", "/favorites"); list.ok()) {
      const json body = json::parse(list.answer->body());
      for (const json& f : body.at("favorites")) listed.insert(f.at("openingId").get<int>());
    }
    for (int id : run.kept) lost += listed.count(id) ? 0 : 1;
  }
  const std::size_t requests = signIns.size() + reads.size() + writes.size();
  std::printf(
      "mixed: %zu kept-alive clients, each from its own address, %zu of them signing in, for "
      "%.1f s\n",
      kClients, signers, elapsed);
  std::printf("  requests %zu, %.0f/s; clients served %zu of %zu\n", requests, requests / elapsed,
              served, kClients);
  std::printf(
      "  sign-in (Argon2id, every hash slot busy): %zu, p50 %.0f ms, p99 %.0f ms; sign-ups "
      "before refused for a full queue and sent again after its Retry-After %zu\n",
      signIns.size(), percentile(signIns, 0.5), percentile(signIns, 0.99), busy);
  std::printf("  reads (bearer GETs): %zu, p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", reads.size(),
              percentile(reads, 0.5), percentile(reads, 0.99), percentile(reads, 1));
  std::printf("  writes: %zu, p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", writes.size(),
              percentile(writes, 0.5), percentile(writes, 0.99), percentile(writes, 1));
  std::printf("  errors %zu, timeouts %zu, kept favourites lost %zu\n", errors, timeouts, lost);
  return errors == 0 && timeouts == 0 && lost == 0 && served == kClients;
}

bool besideHostileConnections(const std::string& url) {
  constexpr std::size_t kTricklers = 1000;
  constexpr std::size_t kIdlers = 2000;
  Client client = signedUp(url, "calm@example.org");

  HostileCrowd crowd(endpointOf(url), kTricklers, kIdlers);
  const auto settled = Clock::now() + 10s;
  while (crowd.open() < kTricklers + kIdlers && Clock::now() < settled) {
    std::this_thread::sleep_for(100ms);
  }
  const std::size_t openAtStart = crowd.open();
  std::vector<double> latencies;
  std::size_t failed = 0;
  for (const auto end = Clock::now() + 15s; Clock::now() < end;) {
    const Client::Outcome outcome = client.call("GET", "/favorites");
    latencies.push_back(outcome.millis);
    failed += outcome.ok() ? 0 : 1;
    std::this_thread::sleep_for(10ms);
  }
  std::printf(
      "beside %zu connections trickling their heads and %zu waiting (%zu open at the "
      "start, %zu at the end):\n",
      kTricklers, kIdlers, openAtStart, crowd.open());
  std::printf(
      "  a normal client's %zu requests: failed %zu, p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
      latencies.size(), failed, percentile(latencies, 0.5), percentile(latencies, 0.99),
      percentile(latencies, 1));
  return failed == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int mixedSeconds = argc > 1 ? std::stoi(argv[1]) : 60;
  // Thousands of connections, each a descriptor.
  vevuru::account::raiseOpenFileLimit();

  TempDir data;
  ServiceProcess service(data.path(), {}, data.path() / "service.log");
  std::printf("account service over loopback, %u processors\n", vevuru::account::processorCount());
  keptAliveLatency(service.url());
  throughputBesideBareServer(service.url());
  readsBesideWrites(service.url());
  // The service runs with the default limits, which it takes from the processors as this does.
  const vevuru::account::Limits limits;
  const std::size_t hashPlaces =
      std::size_t{limits.hashThreads} * (1 + limits.hashWaitingPerThread);
  readsBesideSignInBursts(service.url(), hashPlaces);
  const bool mixedClean = mixedLoad(service.url(), mixedSeconds, hashPlaces);
  const bool hostileClean = besideHostileConnections(service.url());
  return mixedClean && hostileClean ? 0 : 1;
}
