/*
 * Reads the compact layout of a book and of a classification request, and writes the load and
 * book-state answers. readBookLines checks the header counts against the word count before reading
 * any column, then takes texts in a fixed order: all position keys, then each line's family, name
 * and optional variation, then every line's UCI texts, then every line's SAN texts. Any text left
 * over is a refusal. In answers, a line is named by its index in book.lines(), or -1 for none.
 */
#include "book_layout.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "wasm_layout/words.hpp"

namespace vevuru::wasm {
namespace {

using layout::BookColumn;
using layout::BookHeader;
using layout::BookStateAnswer;
using layout::BookStateFlag;
using layout::ClassificationFlag;
using layout::ClassificationRequest;
using layout::LineFlag;
using layout::LoadedBook;

// `count` texts into `texts`; false when the request holds fewer. The count is checked against
// the bytes left first, so that a count far beyond the block reserves nothing.
bool readTexts(LayoutReader& request, std::int32_t count, std::vector<std::string_view>& texts) {
  if (count < 0 || static_cast<std::size_t>(count) > request.textBytesLeft()) return false;
  texts.reserve(static_cast<std::size_t>(count));
  for (std::int32_t k = 0; k < count; ++k) {
    std::optional<std::string_view> text = request.text();
    if (!text) return false;
    texts.emplace_back(*text);
  }
  return true;
}

// Pointer difference from the start of book.lines(), so a non-null line must point into that
// array.
std::int32_t indexOf(const book::OpeningLine* line, const book::BookIndex& book) {
  return line ? static_cast<std::int32_t>(line - book.lines().data()) : -1;
}

}  // namespace

chess::Result<book::BookLines, std::string> readBookLines(LayoutReader& request) {
  const std::size_t words = request.wordCount();
  // A block shorter than the header makes both counts -1, which the check below refuses.
  const bool hasHeader = words >= BookHeader::kWords;
  const std::int32_t count = hasHeader ? request.word(BookHeader::kLineCount) : -1;
  const std::int32_t keyCount = hasHeader ? request.word(BookHeader::kKeyCount) : -1;
  // Each count is bounded first, so that no product or sum can wrap around.
  if (count < 0 || keyCount < 0 ||
      static_cast<std::size_t>(count) > (words - BookHeader::kWords) / BookColumn::kWords) {
    return chess::fail(std::string("The book's columns do not match its number of lines"));
  }
  const auto n = static_cast<std::size_t>(count);
  auto column = [&](BookColumn::Word which, std::size_t line) {
    return request.word(BookHeader::kWords + which * n + line);
  };
  // The lines' key places fill the words after the columns exactly. The sum stops once it passes
  // the words, so that it cannot wrap around.
  const std::size_t firstKeyPlace = BookHeader::kWords + BookColumn::kWords * n;
  std::size_t keyPlaces = 0;
  for (std::size_t k = 0; k < n && keyPlaces <= words; ++k) {
    const std::int32_t keys = column(BookColumn::kKeyCount, k);
    // A negative count pushes the sum past the words, which ends the loop and fails the check
    // below.
    keyPlaces += keys < 0 ? words + 1 : static_cast<std::size_t>(keys);
  }
  // With two lines holding 3 and 5 keys, the block must have exactly firstKeyPlace + 8 words.
  if (keyPlaces > words || words != firstKeyPlace + keyPlaces) {
    return chess::fail(std::string("The book's position keys do not match its lines"));
  }

  book::BookLines book;
  std::vector<std::string_view> keys;
  // The position keys are the first texts in the stream; lines refer to them by index, so a key
  // shared by several lines is stored once.
  if (!readTexts(request, keyCount, keys)) {
    return chess::fail(std::string("The book holds fewer position keys than it counts"));
  }

  auto malformed = [](std::size_t line) {
    return chess::fail("Line " + std::to_string(line + 1) + " of the book is malformed");
  };
  book.lines.resize(n);
  std::size_t keyPlace = firstKeyPlace;
  for (std::size_t k = 0; k < n; ++k) {
    book::OpeningLine& line = book.lines[k];
    const std::int32_t flags = column(BookColumn::kFlags, k);
    std::optional<std::string_view> family = request.text();
    std::optional<std::string_view> name = request.text();
    std::optional<std::string_view> variation;
    // The variation text is in the stream only when its flag is set, right after the family and
    // name.
    if (flags & LineFlag::kHasVariation) variation = request.text();
    // Any flag bit outside LineFlag::kAll makes the line malformed.
    if ((flags & ~LineFlag::kAll) != 0 || !family || !name ||
        ((flags & LineFlag::kHasVariation) && !variation)) {
      return malformed(k);
    }
    line.id = column(BookColumn::kId, k);
    line.nameRank = column(BookColumn::kNameRank, k);
    line.plyCount = column(BookColumn::kPlyCount, k);
    line.isMainLine = (flags & LineFlag::kMainLine) != 0;
    line.family = *family;
    line.name = *name;
    line.variation = variation;
    // Not negative, since the key-count loop above already refused negative counts.
    const auto lineKeys = static_cast<std::size_t>(column(BookColumn::kKeyCount, k));
    line.epdPerPly.reserve(lineKeys);
    for (std::size_t place = keyPlace; place < keyPlace + lineKeys; ++place) {
      const std::int32_t key = request.word(place);
      // Each key word must index one of the keyCount key texts read above.
      if (key < 0 || key >= keyCount) return malformed(k);
      line.epdPerPly.push_back(keys[static_cast<std::size_t>(key)]);
    }
    keyPlace += lineKeys;
  }
  // The UCI texts of all lines follow the last line's names, and the SAN texts follow those, so
  // these loops run in line order.
  for (std::size_t k = 0; k < n; ++k) {
    if (!readTexts(request, column(BookColumn::kUciCount, k), book.lines[k].uci)) {
      return malformed(k);
    }
  }
  for (std::size_t k = 0; k < n; ++k) {
    if (!readTexts(request, column(BookColumn::kSanCount, k), book.lines[k].san)) {
      return malformed(k);
    }
  }
  if (request.textBytesLeft() != 0) {
    return chess::fail(std::string("The book holds more texts than its lines"));
  }
  return book;
}

bool readClassificationInput(LayoutReader& request, book::ClassificationInput& input) {
  // A classification request has a fixed size, so any other word count is refused.
  if (request.wordCount() != ClassificationRequest::kWords) return false;
  const std::int32_t flags = request.word(ClassificationRequest::kFlags);
  if ((flags & ~ClassificationFlag::kAll) != 0) return false;
  // The input is reused from call to call, so every optional is reset before this request can set
  // it.
  input.selectedOpeningId.reset();
  input.selectedVariationId.reset();
  if (flags & ClassificationFlag::kOpeningSelected) {
    input.selectedOpeningId = request.word(ClassificationRequest::kOpeningId);
  }
  if (flags & ClassificationFlag::kVariationSelected) {
    input.selectedVariationId = request.word(ClassificationRequest::kVariationId);
  }
  // readTexts appends, so the history from the previous call must be cleared first.
  input.uciHistory.clear();
  if (!readTexts(request, request.word(ClassificationRequest::kUciCount), input.uciHistory)) {
    return false;
  }
  input.positionKey.reset();
  if (flags & ClassificationFlag::kHasPositionKey) {
    input.positionKey = request.text();
    if (!input.positionKey) return false;
  }
  // Every text byte must be used, so trailing text makes the request invalid.
  return request.textBytesLeft() == 0;
}

const char* loadedBookAnswer(int bookNumber, const book::BookIndex& book) {
  std::vector<std::int32_t> roots;
  for (const book::OpeningLine& line : book.lines()) {
    // Only a family-level line is a root, which spares a look-up for each of the many others.
    if (!line.variation && book.byFamilyRoot(line.family) == &line) {
      roots.push_back(indexOf(&line, book));
    }
  }
  LayoutAnswer answer;
  // The header words are set through the span; the root indices follow them, and the variation
  // indices follow the roots to the end of the answer, with no count of their own.
  const std::span<std::int32_t> loaded = answer.words(LoadedBook::kWords);
  loaded[LoadedBook::kBookNumber] = bookNumber;
  loaded[LoadedBook::kRootCount] = static_cast<std::int32_t>(roots.size());
  // Appends one word after those already in the answer.
  for (std::int32_t root : roots) answer.word(root);
  for (const book::OrderedVariation& variation : book.variationsByPlyThenName()) {
    answer.word(indexOf(variation.line, book));
  }
  return answer.finish();
}

const char* bookStateAnswer(const book::BookState& state, const book::BookIndex& book) {
  using layout::NextBookMove;
  using layout::VariationRun;
  auto index = [&book](const book::OpeningLine* line) { return indexOf(line, book); };
  const std::size_t runs = state.availableVariations.size();
  const std::size_t moves = state.nextBookMoves.size();
  LayoutAnswer answer;
  // The answer's size is fixed up front: the header, two words per run and three per next move
  // when the layout constants are those widths.
  const std::span<std::int32_t> words = answer.words(
      BookStateAnswer::kWords + runs * VariationRun::kWords + moves * NextBookMove::kWords);
  words[BookStateAnswer::kFlags] = (state.isActiveOpeningLocked ? BookStateFlag::kLocked : 0) |
                                   (state.isOffBook ? BookStateFlag::kOffBook : 0) |
                                   (state.isBookCompleted ? BookStateFlag::kCompleted : 0);
  words[BookStateAnswer::kCurrentClassification] = index(state.currentClassification);
  words[BookStateAnswer::kActiveOpening] = index(state.activeOpening);
  words[BookStateAnswer::kActiveVariation] = index(state.activeVariation);
  words[BookStateAnswer::kLastBookOpening] = index(state.lastBookOpening);
  words[BookStateAnswer::kLastBookVariation] = index(state.lastBookVariation);
  // An absent ply is written as 0, so the page cannot tell it from a ply that is 0.
  words[BookStateAnswer::kOffBookAtPly] = state.offBookAtPly.value_or(0);
  words[BookStateAnswer::kLastBookPly] = state.lastBookPly.value_or(0);
  words[BookStateAnswer::kRunCount] = static_cast<std::int32_t>(runs);
  words[BookStateAnswer::kMoveCount] = static_cast<std::int32_t>(moves);
  // Runs start right after the header and the next moves follow the last run, each advancing `at`
  // by its own width.
  std::size_t at = BookStateAnswer::kWords;
  for (const book::VariationRun& run : state.availableVariations) {
    words[at + VariationRun::kBegin] = static_cast<std::int32_t>(run.begin);
    words[at + VariationRun::kEnd] = static_cast<std::int32_t>(run.end);
    at += VariationRun::kWords;
  }
  for (const book::NextBookMove& move : state.nextBookMoves) {
    // Both line pointers go through indexOf, so a null one is written as -1.
    words[at + NextBookMove::kRepresentative] = index(move.representative);
    words[at + NextBookMove::kSanLine] = index(move.sanLine);
    words[at + NextBookMove::kLineCount] = move.lineCount;
    at += NextBookMove::kWords;
  }
  return answer.finish();
}

}  // namespace vevuru::wasm
