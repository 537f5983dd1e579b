#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace vevuru::platform {

// A semantic version (major.minor.patch[-pre-release][+build]).
struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string preRelease;
  std::string build;

  // Throws std::invalid_argument when the text is not a semantic version.
  static SemanticVersion parse(std::string_view text);
  std::string toString() const;

  bool operator==(const SemanticVersion&) const = default;
};

}  // namespace vevuru::platform
