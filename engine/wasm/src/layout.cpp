#include "layout.hpp"

#include <cstring>
#include <vector>

#include "answer.hpp"

namespace vevuru::wasm {
namespace {

constexpr std::size_t kWordSize = sizeof(std::int32_t);
constexpr std::size_t kHeaderWords = 3;
constexpr std::int32_t kResult = 0;
constexpr std::int32_t kRefusal = 1;

// The current answer, as words so that the page reads them in place; its capacity is kept from
// one answer to the next.
std::vector<std::int32_t> current;

void begin() { current.assign(kHeaderWords, 0); }

const char* end(std::int32_t status, std::string_view texts) {
  current[0] = status;
  current[1] = static_cast<std::int32_t>(current.size() - kHeaderWords);
  current[2] = static_cast<std::int32_t>(texts.size());
  const std::size_t textStart = current.size();
  current.resize(textStart + (texts.size() + kWordSize - 1) / kWordSize);
  if (!texts.empty()) std::memcpy(current.data() + textStart, texts.data(), texts.size());
  return reinterpret_cast<const char*>(current.data());
}

}  // namespace

std::optional<LayoutReader> LayoutReader::open(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  if (!bytes || size < kWordSize) return std::nullopt;
  std::int32_t count;
  std::memcpy(&count, bytes, kWordSize);
  if (count < 0 || static_cast<std::size_t>(count) > size / kWordSize - 1) return std::nullopt;
  const unsigned char* words = bytes + kWordSize;
  const auto wordCount = static_cast<std::size_t>(count);
  return LayoutReader(words, wordCount, words + wordCount * kWordSize, bytes + size);
}

std::int32_t LayoutReader::word(std::size_t index) const {
  std::int32_t value;
  std::memcpy(&value, words_ + index * kWordSize, kWordSize);
  return value;
}

std::optional<std::string_view> LayoutReader::text() {
  const void* nul = std::memchr(next_, 0, textBytesLeft());
  if (!nul) return std::nullopt;
  const auto* stop = static_cast<const unsigned char*>(nul);
  std::string_view value(reinterpret_cast<const char*>(next_), stop - next_);
  next_ = stop + 1;
  return value;
}

LayoutAnswer::LayoutAnswer() { begin(); }

LayoutAnswer& LayoutAnswer::word(std::int32_t value) {
  current.push_back(value);
  return *this;
}

LayoutAnswer& LayoutAnswer::text(std::string_view value) {
  texts_.append(value);
  texts_.push_back('\0');
  return *this;
}

const char* LayoutAnswer::finish() { return end(kResult, texts_); }

const char* layoutFailure(std::string_view kind, std::string_view message) {
  std::string refusal = refusalText(kind, message);
  refusal.push_back('\0');
  begin();
  return end(kRefusal, refusal);
}

}  // namespace vevuru::wasm
