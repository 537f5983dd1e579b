#include "chess/quote.hpp"

namespace vevuru::chess {
namespace {

bool isContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The length of the longest prefix of at most `limit` bytes that cuts no character.
std::size_t wholeCharacters(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  std::size_t end = limit;
  // A UTF-8 character has at most three continuation bytes; invalid text is cut where it is.
  for (int back = 0; back < 3 && end > 0 && isContinuationByte(text[end]); ++back) --end;
  return isContinuationByte(text[end]) ? limit : end;
}

}  // namespace

std::string quote(std::string_view text) {
  const std::size_t kept = wholeCharacters(text, kQuotedBytes);
  return "\"" + std::string(text.substr(0, kept)) + (kept < text.size() ? "…\"" : "\"");
}

std::string quoteFirstCharacter(std::string_view text) {
  std::size_t end = text.empty() ? 0 : 1;
  while (end < text.size() && end < 4 && isContinuationByte(text[end])) ++end;
  return "\"" + std::string(text.substr(0, end)) + "\"";
}

}  // namespace vevuru::chess
