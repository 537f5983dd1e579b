// The command line of vevuru-account-service.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vevuru::account {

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
};

inline constexpr const char* kUsage =
    "usage: vevuru-account-service --listen HOST:PORT --data DIR [--tls-cert FILE --tls-key FILE]\n"
    "                              [--origin ORIGIN]... [--page-url URL] [--access-ttl SECONDS]\n"
    "                              [--refresh-grace SECONDS]\n";

// Throws std::invalid_argument with a one-line reason.
Options parseOptions(const std::vector<std::string>& arguments);

}  // namespace vevuru::account
