#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vevuru::platform {

// A pattern that window and web-view labels (and remote addresses) are matched with: "*" stands
// for any run of characters, "?" for one character, "[...]" for one character of a set ("[!...]"
// for one outside it, "a-z" for a range), and "\" takes the next character as it is. Compiled
// once; matching reads only the compiled form.
class GlobPattern {
 public:
  // Throws std::invalid_argument when the text is no pattern (an unclosed "[", a trailing "\").
  explicit GlobPattern(std::string_view text);

  bool matches(std::string_view text) const;
  const std::string& text() const { return text_; }
  bool operator==(const GlobPattern& other) const { return text_ == other.text_; }

 private:
  struct Token {
    enum class Kind { Literal, AnyOne, AnyRun, Set } kind;
    char literal = 0;
    bool negated = false;
    std::vector<std::pair<char, char>> ranges;  // inclusive
  };
  bool matchesOne(const Token& token, char c) const;

  std::string text_;
  std::vector<Token> tokens_;
};

}  // namespace vevuru::platform
