// The compact crossing of the book calls: 32-bit words and WTF-8 texts in one block of the
// module's memory, instead of JSON, so that neither side builds or parses a text of the whole book.
//
// A request, as the page writes it: its header, the words (little-endian), then the texts, each
// ended by a NUL byte. An answer: its header, the words, then the texts, each ended by a NUL byte.
// The headers' words, and those of every call's records, are listed in
// engine/wasm/layout/layout_words.json, from which "wasm_layout/words.hpp" is generated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vevuru::wasm {

// Reads a request the page wrote; every read is checked against the end of the block.
class LayoutReader {
 public:
  // Nothing when the block cannot hold the words it counts.
  static std::optional<LayoutReader> open(const void* data, std::size_t size);

  std::size_t wordCount() const { return wordCount_; }
  // Precondition: index < wordCount().
  std::int32_t word(std::size_t index) const;
  // The next text; nothing when no NUL ends one before the block does.
  std::optional<std::string_view> text();
  // The text bytes not read yet: a bound on the number of texts still to come.
  std::size_t textBytesLeft() const { return end_ - next_; }

 private:
  LayoutReader(const unsigned char* words, std::size_t wordCount, const unsigned char* texts,
               const unsigned char* end)
      : words_(words), wordCount_(wordCount), next_(texts), end_(end) {}

  const unsigned char* words_;
  std::size_t wordCount_;
  const unsigned char* next_;
  const unsigned char* end_;
};

// Builds an answer in place of the current one, which the module keeps until the next answer;
// one is built at a time.
class LayoutAnswer {
 public:
  LayoutAnswer();
  LayoutAnswer& word(std::int32_t value);
  // `count` more words, 0 until set: a record to fill in, valid until the answer grows again.
  std::span<std::int32_t> words(std::size_t count);
  // Written as it is, so it must hold no NUL byte.
  LayoutAnswer& text(std::string_view value);
  const char* finish();

 private:
  std::string texts_;
};

// A refusal in the layout of an answer: { "error": { "kind": kind, "message": message } }.
const char* layoutFailure(std::string_view kind, std::string_view message);

}  // namespace vevuru::wasm
