/*
 * Parses and prints semantic versions of the form MAJOR.MINOR.PATCH, with an optional "-"
 * pre-release and "+" build, each a dot-separated list of identifiers. Any malformed part throws
 * std::invalid_argument. toString writes the parts back and omits an empty pre-release or build.
 */
#include "platform/app/semantic_version.hpp"

#include <charconv>
#include <stdexcept>

namespace vevuru::platform {

namespace {

bool isIdentifierChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// Dot-separated non-empty identifiers of [0-9A-Za-z-]; numeric ones without leading zeros.
bool validIdentifiers(std::string_view text, bool numericLeadingZeroAllowed) {
  if (text.empty()) return false;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('.', start), text.size());
    const std::string_view part = text.substr(start, end - start);
    // An empty part, as from "a..b" or a trailing ".", fails.
    if (part.empty()) return false;
    bool numeric = true;
    for (const char c : part) {
      if (!isIdentifierChar(c)) return false;
      numeric = numeric && c >= '0' && c <= '9';
    }
    // Leading zeros fail only in pre-release numbers; build metadata may keep them.
    if (numeric && !numericLeadingZeroAllowed && part.size() > 1 && part.front() == '0')
      return false;
    start = end + 1;
  }
  return true;
}

std::uint64_t number(std::string_view part, std::string_view whole) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
  // from_chars stops at any non-digit, which the end check catches, and it also refuses numbers
  // beyond 64 bits. So a patch of "3.4" fails.
  if (part.empty() || error != std::errc{} || end != part.data() + part.size() ||
      (part.size() > 1 && part.front() == '0')) {
    throw std::invalid_argument("not a semantic version: " + std::string(whole));
  }
  return value;
}

}  // namespace

SemanticVersion SemanticVersion::parse(std::string_view text) {
  const auto invalid = [&] {
    return std::invalid_argument("not a semantic version: " + std::string(text));
  };
  SemanticVersion version;
  std::string_view rest = text;
  // The build is cut at the first "+", then the pre-release at the first "-" of what remains, so
  // "1.2.3-rc.1+b-5" gives build "b-5" and pre-release "rc.1".
  if (const auto plus = rest.find('+'); plus != std::string_view::npos) {
    version.build = rest.substr(plus + 1);
    if (!validIdentifiers(version.build, true)) throw invalid();
    rest = rest.substr(0, plus);
  }
  if (const auto dash = rest.find('-'); dash != std::string_view::npos) {
    version.preRelease = rest.substr(dash + 1);
    if (!validIdentifiers(version.preRelease, false)) throw invalid();
    rest = rest.substr(0, dash);
  }
  const auto firstDot = rest.find('.');
  const auto secondDot =
      firstDot == std::string_view::npos ? firstDot : rest.find('.', firstDot + 1);
  if (secondDot == std::string_view::npos) throw invalid();
  version.major = number(rest.substr(0, firstDot), text);
  version.minor = number(rest.substr(firstDot + 1, secondDot - firstDot - 1), text);
  version.patch = number(rest.substr(secondDot + 1), text);
  return version;
}

std::string SemanticVersion::toString() const {
  std::string text =
      std::to_string(major) + '.' + std::to_string(minor) + '.' + std::to_string(patch);
  if (!preRelease.empty()) text += '-' + preRelease;
  if (!build.empty()) text += '+' + build;
  return text;
}

}  // namespace vevuru::platform
