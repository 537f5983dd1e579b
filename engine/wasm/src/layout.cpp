/*
 * Reads the book calls' requests and writes their answers in the compact layout of words and
 * texts. LayoutReader::open checks that the block holds its header and the words it counts; text()
 * then walks the NUL-ended texts that follow the words. Every LayoutAnswer and layoutFailure
 * writes into the one module-wide vector `current`. The constructor resets the header, word and
 * words append to it, and end fills in the header and copies the texts behind the words. Each
 * answer therefore overwrites the last, and a returned pointer holds only until the next answer
 * begins.
 */
#include "layout.hpp"

#include <cassert>
#include <cstring>
#include <vector>

#include "answer.hpp"
#include "wasm_layout/words.hpp"

namespace vevuru::wasm {
namespace {

using layout::AnswerHeader;
using layout::RequestHeader;

constexpr std::size_t kWordSize = sizeof(std::int32_t);

// The current answer, as words so that the page reads them in place; its capacity is kept from
// one answer to the next.
std::vector<std::int32_t> current;

// Leaves only zeroed header words; assign keeps the vector's capacity.
void begin() { current.assign(AnswerHeader::kWords, 0); }

const char* end(std::int32_t flags, std::string_view texts) {
  current[AnswerHeader::kFlags] = flags;
  // The header is left out of the count, so a header followed by 5 pushed words gives 5.
  current[AnswerHeader::kWordCount] =
      static_cast<std::int32_t>(current.size() - AnswerHeader::kWords);
  current[AnswerHeader::kTextBytes] = static_cast<std::int32_t>(texts.size());
  const std::size_t textStart = current.size();
  // Texts are padded to whole words: 9 bytes take (9+3)/4 = 3 words. The last 3 bytes stay zero
  // because resize value-initialises the new words.
  current.resize(textStart + (texts.size() + kWordSize - 1) / kWordSize);
  if (!texts.empty()) std::memcpy(current.data() + textStart, texts.data(), texts.size());
  return reinterpret_cast<const char*>(current.data());
}

}  // namespace

std::optional<LayoutReader> LayoutReader::open(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  constexpr std::size_t kHeaderBytes = RequestHeader::kWords * kWordSize;
  if (!bytes || size < kHeaderBytes) return std::nullopt;
  std::int32_t count;
  std::memcpy(&count, bytes + RequestHeader::kWordCount * kWordSize, kWordSize);
  // The bound is compared by division so that a huge count cannot overflow a multiplication; for
  // example, 10 bytes after the header allow at most 2 words.
  if (count < 0 || static_cast<std::size_t>(count) > (size - kHeaderBytes) / kWordSize) {
    return std::nullopt;
  }
  const unsigned char* words = bytes + kHeaderBytes;
  const auto wordCount = static_cast<std::size_t>(count);
  return LayoutReader(words, wordCount, words + wordCount * kWordSize, bytes + size);
}

std::int32_t LayoutReader::word(std::size_t index) const {
  assert(index < wordCount_);
  std::int32_t value;
  std::memcpy(&value, words_ + index * kWordSize, kWordSize);
  return value;
}

std::optional<std::string_view> LayoutReader::text() {
  // The search never passes the block's end. A final text with no NUL gives nothing and leaves
  // next_ where it was.
  const void* nul = std::memchr(next_, 0, textBytesLeft());
  if (!nul) return std::nullopt;
  const auto* stop = static_cast<const unsigned char*>(nul);
  std::string_view value(reinterpret_cast<const char*>(next_), stop - next_);
  // Stepping past the NUL starts the next read at the following text; two NULs in a row read as an
  // empty text.
  next_ = stop + 1;
  return value;
}

LayoutAnswer::LayoutAnswer() { begin(); }

LayoutAnswer& LayoutAnswer::word(std::int32_t value) {
  current.push_back(value);
  return *this;
}

std::span<std::int32_t> LayoutAnswer::words(std::size_t count) {
  current.resize(current.size() + count);
  return std::span(current).last(count);
}

LayoutAnswer& LayoutAnswer::text(std::string_view value) {
  texts_.append(value);
  texts_.push_back('\0');
  return *this;
}

const char* LayoutAnswer::finish() { return end(0, texts_); }

const char* layoutFailure(std::string_view kind, std::string_view message) {
  // The NUL makes the refusal one text, and begin drops any words already pushed for an answer
  // under way.
  std::string refusal = refusalText(kind, message);
  refusal.push_back('\0');
  begin();
  return end(layout::AnswerFlag::kRefusal, refusal);
}

}  // namespace vevuru::wasm
