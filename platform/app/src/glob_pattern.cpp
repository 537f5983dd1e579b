/*
 * Compiles a shell-style pattern into tokens once, then matches whole strings against them.
 * Repeated "*" collapse into one run token, "?" matches one character, and "\" escapes the next
 * character. "[...]" becomes a set of character ranges, negated by a leading "!". Malformed
 * patterns throw std::invalid_argument.
 */
#include "platform/app/glob_pattern.hpp"

#include <stdexcept>

namespace vevuru::platform {

namespace {

std::invalid_argument notAPattern(std::string_view text, const char* why) {
  return std::invalid_argument("the pattern \"" + std::string(text) + "\" " + why);
}

}  // namespace

GlobPattern::GlobPattern(std::string_view text) : text_(text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '*') {
      if (tokens_.empty() || tokens_.back().kind != Token::Kind::AnyRun)
        tokens_.push_back({Token::Kind::AnyRun, 0, false, {}});
    } else if (c == '?') {
      tokens_.push_back({Token::Kind::AnyOne, 0, false, {}});
    } else if (c == '\\') {
      if (++at == text.size()) throw notAPattern(text, "ends with an escape");
      tokens_.push_back({Token::Kind::Literal, text[at], false, {}});
    } else if (c == '[') {
      Token set{Token::Kind::Set, 0, false, {}};
      std::size_t i = at + 1;
      if (i < text.size() && text[i] == '!') {
        set.negated = true;
        ++i;
      }
      // A "]" right after the opening is a member, not the end.
      const std::size_t first = i;
      // The loop stops at the first "]" that is not the set's first member, so "[]a]" holds "]"
      // and "a".
      for (; i < text.size() && (text[i] != ']' || i == first); ++i) {
        char low = text[i];
        if (low == '\\' && ++i == text.size()) break;
        low = text[i];
        char high = low;
        // A "-" forms a range only when something other than "]" follows it, so "[a-]" holds "a"
        // and "-".
        if (i + 2 < text.size() && text[i + 1] == '-' && text[i + 2] != ']') {
          high = text[i + 2];
          i += 2;
        }
        if (high < low) throw notAPattern(text, "has a range that runs backwards");
        set.ranges.emplace_back(low, high);
      }
      // Running off the end, including after a trailing escape inside the set, is reported as an
      // unclosed set.
      if (i >= text.size()) throw notAPattern(text, "has an unclosed \"[\"");
      tokens_.push_back(std::move(set));
      at = i;
    } else {
      tokens_.push_back({Token::Kind::Literal, c, false, {}});
    }
  }
}

bool GlobPattern::matchesOne(const Token& token, char c) const {
  switch (token.kind) {
    case Token::Kind::Literal:
      return token.literal == c;
    case Token::Kind::AnyOne:
      return true;
    case Token::Kind::Set: {
      bool inSet = false;
      for (const auto& [low, high] : token.ranges) inSet = inSet || (low <= c && c <= high);
      // Membership in any range is flipped by negation, so "[!a-c]" accepts "d" but not "b".
      return inSet != token.negated;
    }
    case Token::Kind::AnyRun:
      break;
  }
  return false;
}

// For "a*b" against "axxb": "a" matches, and the star records text position 1. "b" then fails on
// each "x", and every failure restarts one character later. Finally "b" matches at position 3.
bool GlobPattern::matches(std::string_view text) const {
  // The usual greedy walk: on a mismatch, let the last "*" take one more character.
  std::size_t t = 0, p = 0;
  std::size_t starToken = std::string::npos, starText = 0;
  while (t < text.size()) {
    if (p < tokens_.size() && tokens_[p].kind == Token::Kind::AnyRun) {
      starToken = p++;
      starText = t;
    } else if (p < tokens_.size() && matchesOne(tokens_[p], text[t])) {
      ++p;
      ++t;
    } else if (starToken != std::string::npos) {
      p = starToken + 1;
      t = ++starText;
    } else {
      return false;
    }
  }
  while (p < tokens_.size() && tokens_[p].kind == Token::Kind::AnyRun) ++p;
  // Trailing stars match an empty rest, so "*" matches ""; any other token left over means the
  // text ran out first.
  return p == tokens_.size();
}

}  // namespace vevuru::platform
