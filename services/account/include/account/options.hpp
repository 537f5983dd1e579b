// The command line of vevuru-account-service.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "account/process_limits.hpp"

namespace vevuru::account {

// How many entries one account's lists may hold: far more than a user keeps (the book has 3,709
// lines, and a custom opening may be some 24 KB), so that no account's lists grow without bound.
struct ListLimits {
  std::size_t favorites = 10'000;
  std::size_t favoriteVariations = 10'000;
  std::size_t customOpenings = 500;
};

// How many attempts of one kind (sign-ins, sign-ups, reset links) one window admits: from one
// client address, from one client address for one account address, and for one account address
// from all clients together.
struct AttemptLimits {
  std::size_t perClient;
  std::size_t perClientAtAddress;
  std::size_t perAddress;
};

// How much of the machine the service takes and the bounds it keeps on its clients. The command
// line sets the threads and the hash queue; the rest keep their values here (a test in the
// service's own process sets them to reach a state by construction).
struct Limits {
  // Threads that serve every connection, by default one per processor the process may run on,
  // and threads that hash passwords, by default one per two of them: a hash takes its processor
  // for tens of milliseconds, and hashes on every processor would have each request wait behind
  // them, so that reads beside a burst of sign-ins took ten times as long as alone.
  unsigned ioThreads = processorCount();
  unsigned hashThreads = std::max(1u, processorCount() / 2);
  // Sign-ins that may wait for a hash, per hash thread: enough to ride out a burst of a few
  // seconds of hashing, short of a queue in which a request would wait longer than its client.
  // Past the places, running and waiting, a request that costs a hash is refused with 503.
  unsigned hashWaitingPerThread = 32;
  // Connections one client address may hold open, and all together (0: as many as the open-file
  // limit leaves room for).
  std::size_t connectionsPerClient = 64;
  std::size_t connections = 0;
  // A request head must be complete this long after its first byte (or after the connection
  // opened); a kept-alive connection waits this long for its next request; a refused request may
  // go on arriving this long before its connection is closed. These run on the event loop's own
  // timers (the steady clock).
  std::chrono::milliseconds headDeadline{10'000};
  std::chrono::milliseconds idleLimit{5'000};
  std::chrono::milliseconds lingerLimit{2'000};
  // Refreshes one session may make in an access token's lifetime, where the page makes one (and
  // one more for an answer lost on its way): past them a refresh is refused with 429, and the
  // session goes on.
  std::size_t refreshesPerAccessLifetime = 30;
  ListLimits lists;
  // Attempts past these in a window are refused with 429 before any password is hashed. Sign-ins
  // and sign-ups each cost a hash, so both are limited alike. One client's share of an address is a
  // fifth of what the address takes from all clients: it cannot lock the owner out, and guessing
  // from many clients stays slow.
  AttemptLimits hashAttempts{.perClient = 500, .perClientAtAddress = 20, .perAddress = 100};
  AttemptLimits resetRequests{.perClient = 100, .perClientAtAddress = 5, .perAddress = 20};
  std::chrono::seconds attemptWindow{15 * 60};
};

struct TlsFiles {
  std::filesystem::path certificate;
  std::filesystem::path privateKey;
};

struct Options {
  std::string host;
  int port = 0;  // 0: any free port
  std::filesystem::path dataDir;
  std::optional<TlsFiles> tls;
  std::vector<std::string> origins;
  std::string pageUrl = "vevuru://localhost/index.html";
  std::chrono::seconds accessTokenLifetime{900};
  // How long after its rotation a refresh token may come back for a pair whose answer was lost.
  std::chrono::seconds refreshGrace{30};
  Limits limits;
};

inline constexpr const char* kUsage =
    "usage: vevuru-account-service --listen HOST:PORT --data DIR [--tls-cert FILE --tls-key FILE]\n"
    "                              [--origin ORIGIN]... [--page-url URL] [--access-ttl SECONDS]\n"
    "                              [--refresh-grace SECONDS] [--io-threads N] [--hash-threads N]\n"
    "                              [--hash-waiting N]\n";

// Throws std::invalid_argument with a one-line reason.
Options parseOptions(const std::vector<std::string>& arguments);

}  // namespace vevuru::account
