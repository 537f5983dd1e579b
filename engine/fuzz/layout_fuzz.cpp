// The module's readers of the book calls' compact layout on any bytes, read both as a book and as
// a classification: a book they accept builds an index that classifies the end of its first line, a
// classification they accept runs against a small book, every answer is words only, every line
// index of them names a line of its book, every variation run lies within the book's variation
// order and the last book ply is none or one of the played moves.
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
#include "wasm_layout/words.hpp"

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
    return book::buildBookIndex({std::move(lines), {}});
  }();
  return index;
}

// The answer's line indices and places: the five lines of the state, the variation runs within the
// variation order, and the next moves' representatives and the lines of their SAN; the page names
// the last book ply from its own moves.
void checkStateAnswer(const char* answer, const book::BookIndex& book,
                      const book::ClassificationInput& input) {
  using wasm::layout::AnswerHeader;
  using wasm::layout::BookStateAnswer;
  using wasm::layout::NextBookMove;
  using wasm::layout::VariationRun;
  auto word = [answer](std::size_t index) {
    std::int32_t value;
    std::memcpy(&value, answer + index * sizeof value, sizeof value);
    return value;
  };
  fuzz::require(word(AnswerHeader::kFlags) == 0, "an accepted classification answers a result");
  fuzz::require(word(AnswerHeader::kTextBytes) == 0, "a book state answers words only");
  auto stateWord = [&word](BookStateAnswer::Word which) {
    return word(AnswerHeader::kWords + which);
  };
  const std::size_t lineCount = book.lines().size();
  auto names = [lineCount](std::int32_t index, bool orNone) {
    return (orNone && index == -1) || (index >= 0 && static_cast<std::size_t>(index) < lineCount);
  };
  for (BookStateAnswer::Word line :
       {BookStateAnswer::kCurrentClassification, BookStateAnswer::kActiveOpening,
        BookStateAnswer::kActiveVariation, BookStateAnswer::kLastBookOpening,
        BookStateAnswer::kLastBookVariation}) {
    fuzz::require(names(stateWord(line), true), "each line of the state names a line or none");
  }
  const std::int32_t lastBookPly = stateWord(BookStateAnswer::kLastBookPly);
  fuzz::require(
      lastBookPly >= 0 && static_cast<std::size_t>(lastBookPly) <= input.uciHistory.size(),
      "the last book ply is none or one of the played moves");
  const auto runs = static_cast<std::size_t>(stateWord(BookStateAnswer::kRunCount));
  const auto moves = static_cast<std::size_t>(stateWord(BookStateAnswer::kMoveCount));
  const std::size_t firstRun = AnswerHeader::kWords + BookStateAnswer::kWords;
  const auto order = static_cast<std::int32_t>(book.variationsByPlyThenName().size());
  std::int32_t previousEnd = -1;
  for (std::size_t k = 0; k < runs; ++k) {
    const std::size_t run = firstRun + k * VariationRun::kWords;
    const std::int32_t begin = word(run + VariationRun::kBegin);
    const std::int32_t end = word(run + VariationRun::kEnd);
    fuzz::require(previousEnd < begin && begin < end && end <= order,
                  "the variation runs ascend apart within the variation order");
    previousEnd = end;
  }
  const std::size_t firstMove = firstRun + runs * VariationRun::kWords;
  for (std::size_t k = 0; k < moves; ++k) {
    const std::size_t move = firstMove + k * NextBookMove::kWords;
    fuzz::require(names(word(move + NextBookMove::kRepresentative), false),
                  "each next move's representative names a line");
    fuzz::require(names(word(move + NextBookMove::kSanLine), true),
                  "each next move's SAN names a line or none");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<wasm::LayoutReader> request = wasm::LayoutReader::open(data, size);
  if (!request) return 0;
  // Each reading takes its own copy of the reader, which moves through the texts as it reads.
  wasm::LayoutReader asBook = *request;
  if (auto lines = wasm::readBookLines(asBook)) {
    const book::BookIndex index = book::buildBookIndex(std::move(lines).value());
    book::ClassificationInput input;
    if (!index.lines().empty()) {
      const book::OpeningLine& first = index.lines()[0];
      input.uciHistory = first.uci;
      if (!first.epdPerPly.empty()) input.positionKey = first.epdPerPly.back();
    }
    const book::BookState state = book::classifyPosition(input, index);
    checkStateAnswer(wasm::bookStateAnswer(state, index), index, input);
  }
  wasm::LayoutReader asClassification = *request;
  if (book::ClassificationInput input; wasm::readClassificationInput(asClassification, input)) {
    const book::BookState state = book::classifyPosition(input, smallBook());
    checkStateAnswer(wasm::bookStateAnswer(state, smallBook()), smallBook(), input);
  }
  return 0;
}
