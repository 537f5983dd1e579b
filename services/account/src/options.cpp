/*
 * Turns command-line arguments into Options by reading them as name/value pairs. Each number goes
 * through parseNumber, which throws invalid_argument naming the allowed range. The same exception
 * reports unknown names, a missing value and absent required options.
 */
#include "account/options.hpp"

#include <charconv>
#include <stdexcept>

namespace vevuru::account {
namespace {

constexpr int kMostThreads = 1024;

int parseNumber(std::string_view text, int low, int high, const std::string& what) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars must consume the whole text. "12x" stops early and fails the end check, empty text
  // is refused outright, and a value outside int sets an error.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low ||
      value > high) {
    throw std::invalid_argument(what + " must be a whole number from " + std::to_string(low) +
                                " to " + std::to_string(high));
  }
  return value;
}

}  // namespace

Options parseOptions(const std::vector<std::string>& arguments) {
  Options options;
  bool listenGiven = false;
  std::optional<std::filesystem::path> certificate;
  std::optional<std::filesystem::path> privateKey;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& name = arguments[i];
    // Every option takes a value, so a name left alone at the end is refused.
    if (i + 1 == arguments.size()) throw std::invalid_argument(name + " needs a value");
    const std::string& value = arguments[++i];
    // A repeated option other than --origin replaces its earlier value.
    if (name == "--listen") {
      // Splitting at the last colon keeps colons in the host, so "::1:8080" gives host "::1" and
      // port 8080. An empty host, as in ":8080", is refused.
      const auto colon = value.rfind(':');
      if (colon == std::string::npos || colon == 0) {
        throw std::invalid_argument("--listen must be HOST:PORT");
      }
      options.host = value.substr(0, colon);
      options.port = parseNumber(std::string_view(value).substr(colon + 1), 0, 65535, "the port");
      listenGiven = true;
    } else if (name == "--data") {
      options.dataDir = value;
    } else if (name == "--tls-cert") {
      certificate = value;
    } else if (name == "--tls-key") {
      privateKey = value;
    } else if (name == "--origin") {
      // --origin may repeat, and each value is added to the list.
      options.origins.push_back(value);
    } else if (name == "--page-url") {
      options.pageUrl = value;
    } else if (name == "--access-ttl") {
      options.accessTokenLifetime =
          std::chrono::seconds(parseNumber(value, 1, 24 * 60 * 60, "--access-ttl"));
    } else if (name == "--refresh-grace") {
      options.refreshGrace = std::chrono::seconds(parseNumber(value, 0, 300, "--refresh-grace"));
    } else if (name == "--io-threads") {
      options.limits.ioThreads = parseNumber(value, 1, kMostThreads, "--io-threads");
    } else if (name == "--hash-threads") {
      options.limits.hashThreads = parseNumber(value, 1, kMostThreads, "--hash-threads");
    } else if (name == "--hash-waiting") {
      options.limits.hashWaitingPerThread = parseNumber(value, 0, 1024, "--hash-waiting");
    } else {
      throw std::invalid_argument("unknown option " + name);
    }
  }
  if (!listenGiven) throw std::invalid_argument("--listen is required");
  if (options.dataDir.empty()) throw std::invalid_argument("--data is required");
  // A certificate and a key are taken only as a pair; either one alone is refused.
  if (certificate.has_value() != privateKey.has_value()) {
    throw std::invalid_argument("--tls-cert and --tls-key go together");
  }
  if (certificate) options.tls = TlsFiles{*certificate, *privateKey};
  return options;
}

}  // namespace vevuru::account
