/*
 * Checks GlobPattern, which matches a whole text case-sensitively and refuses malformed patterns
 * when it is constructed.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/app/glob_pattern.hpp"

namespace vevuru::platform {
namespace {

// "*" matches any run of characters, including an empty one, and "?" exactly one character.
// Brackets match a set, negated by a leading "!", and may hold ranges and a "]" taken literally
// when it comes first. A backslash escapes the next character.
TEST(GlobPattern, MatchesWholeLabels) {
  const struct {
    std::string_view pattern;
    std::string_view text;
    bool matches;
  } cases[] = {
      {"main", "main", true},
      {"main", "Main", false},
      {"main", "main ", false},
      {"main", "mains", false},
      {"main", "", false},
      {"", "", true},
      {"*", "", true},
      {"*", "anything", true},
      {"main-*", "main-2", true},
      {"main-*", "main", false},
      {"*-view", "a-b-view", true},
      {"a*b*c", "axxbyyc", true},
      {"a*b*c", "axxbyy", false},
      {"ma?n", "main", true},
      {"ma?n", "man", false},
      {"[mn]ain", "nain", true},
      {"[!mn]ain", "main", false},
      {"[!mn]ain", "rain", true},
      {"w[0-9]", "w7", true},
      {"w[0-9]", "wx", false},
      {"[]]", "]", true},
      {"\\*", "*", true},
      {"\\*", "x", false},
      {"https://*.example.org/*", "https://a.example.org/index.html", true},
      {"https://*.example.org/*", "https://example.org.evil/x", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GlobPattern(c.pattern).matches(c.text), c.matches)
        << '"' << c.pattern << "\" against \"" << c.text << '"';
  }
}

// An unclosed bracket, a trailing backslash and a reversed range each throw std::invalid_argument
// from the constructor.
TEST(GlobPattern, RefusesTextThatIsNoPattern) {
  for (const auto* bad : {"[main", "main\\", "[!", "w[9-0]", "[a\\"}) {
    EXPECT_THROW(GlobPattern{bad}, std::invalid_argument) << bad;
  }
}

}  // namespace
}  // namespace vevuru::platform
