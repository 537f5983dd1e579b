// The module's readers of the book calls' compact layout on any bytes, read both as a book and as
// a classification: a book they accept builds an index that classifies along its first line, a
// classification they accept runs against a small book, and every line index of the answers
// names a line of its book.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "book/book_index.hpp"
#include "book/classifier.hpp"
#include "book_layout.hpp"
#include "fuzz_check.hpp"
#include "layout.hpp"

using namespace vevuru;

namespace {

const book::BookIndex& smallBook() {
  static const book::BookIndex index = [] {
    std::vector<book::OpeningLine> lines(2);
    lines[0] = {1,
                "Sicilian Defense",
                "Sicilian Defense",
                std::nullopt,
                {"e4", "c5"},
                {"e2e4", "c7c5"},
                {"k1", "k2"},
                2,
                true,
                0};
    lines[1] = {2,
                "Sicilian Defense",
                "Sicilian Defense: Bowdler Attack",
                "Bowdler Attack",
                {"e4", "c5", "Bc4"},
                {"e2e4", "c7c5", "f1c4"},
                {"k1", "k2", "k3"},
                3,
                true,
                1};
    return book::buildBookIndex(std::move(lines));
  }();
  return index;
}

// The answer's line indices: the six of the state, the available variations and the next moves'
// representatives.
void checkStateAnswer(const char* answer, std::size_t lineCount) {
  auto word = [answer](std::size_t index) {
    std::int32_t value;
    std::memcpy(&value, answer + index * sizeof value, sizeof value);
    return value;
  };
  fuzz::require(word(0) == 0, "an accepted classification answers a result");
  auto names = [lineCount](std::int32_t index, bool orNone) {
    return (orNone && index == -1) || (index >= 0 && static_cast<std::size_t>(index) < lineCount);
  };
  constexpr std::size_t kWords = 3;
  for (std::size_t k = 1; k <= 5; ++k) {
    fuzz::require(names(word(kWords + k), true), "each line of the state names a line or none");
  }
  const std::int32_t variations = word(kWords + 8);
  const std::int32_t moves = word(kWords + 9);
  for (std::int32_t k = 0; k < variations; ++k) {
    fuzz::require(names(word(kWords + 10 + k), false), "each variation names a line");
  }
  for (std::int32_t k = 0; k < moves; ++k) {
    fuzz::require(names(word(kWords + 10 + variations + 2 * k), true),
                  "each next move's representative names a line or none");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (std::optional<wasm::LayoutReader> request = wasm::LayoutReader::open(data, size)) {
    auto lines = wasm::readBookLines(*request);
    if (lines) {
      const book::BookIndex index = book::buildBookIndex(std::move(lines).value());
      book::ClassificationInput input;
      if (!index.lines().empty()) {
        input.uciHistory = index.lines()[0].uci;
        input.epdHistory = index.lines()[0].epdPerPly;
      }
      const book::BookState state = book::classifyPosition(input, index);
      checkStateAnswer(wasm::bookStateAnswer(state, index), index.lines().size());
    }
  }
  if (std::optional<wasm::LayoutReader> request = wasm::LayoutReader::open(data, size)) {
    if (std::optional<book::ClassificationInput> input = wasm::readClassificationInput(*request)) {
      const book::BookState state = book::classifyPosition(*input, smallBook());
      checkStateAnswer(wasm::bookStateAnswer(state, smallBook()), smallBook().lines().size());
    }
  }
  return 0;
}
