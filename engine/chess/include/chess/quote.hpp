// Outside text inside an error message, in double quotes. A message quotes only a short prefix,
// so that an answer stays small whatever the input, and never cuts a UTF-8 character in two.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vevuru::chess {

// The most bytes of the text that a quote repeats.
inline constexpr std::size_t kQuotedBytes = 32;

// "<text>", or "<prefix>…" when the text is longer than kQuotedBytes; the prefix ends before a
// UTF-8 character that would not fit whole.
std::string quote(std::string_view text);

// The first character of the text (all of its UTF-8 bytes), quoted.
std::string quoteFirstCharacter(std::string_view text);

}  // namespace vevuru::chess
