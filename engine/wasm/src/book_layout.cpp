#include "book_layout.hpp"

#include <cstdint>

namespace vevuru::wasm {
namespace {

// The book's header words, then its columns of one word per line.
enum BookHeader : std::size_t { kLineCount, kPositionKeyCount, kBookHeader };
enum BookColumn : std::size_t {
  kIds,
  kNameRanks,
  kPlyCounts,
  kLineFlags,
  kUciCounts,
  kSanCounts,
  kKeyCounts,
  kBookColumns
};
constexpr std::int32_t kMainLine = 1;
constexpr std::int32_t kHasVariation = 2;

enum ClassificationWord : std::size_t {
  kClassificationFlags,
  kOpeningId,
  kVariationId,
  kUciCount,
  kClassificationWords
};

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

std::int32_t indexOf(const book::OpeningLine* line, const book::BookIndex& book) {
  return line ? static_cast<std::int32_t>(line - book.lines().data()) : -1;
}

}  // namespace

chess::Result<book::BookLines, std::string> readBookLines(LayoutReader& request) {
  const std::size_t words = request.wordCount();
  const std::int32_t count = words < kBookHeader ? -1 : request.word(kLineCount);
  const std::int32_t keyCount = words < kBookHeader ? -1 : request.word(kPositionKeyCount);
  // Each count is bounded first, so that no product or sum can wrap around.
  if (count < 0 || keyCount < 0 ||
      static_cast<std::size_t>(count) > (words - kBookHeader) / kBookColumns) {
    return chess::fail(std::string("The book's columns do not match its number of lines"));
  }
  const auto n = static_cast<std::size_t>(count);
  auto column = [&](BookColumn which, std::size_t line) {
    return request.word(kBookHeader + which * n + line);
  };
  // The lines' key places fill the words after the columns exactly. The sum stops once it passes
  // the words, so that it cannot wrap around.
  const std::size_t firstKeyPlace = kBookHeader + kBookColumns * n;
  std::size_t keyPlaces = 0;
  for (std::size_t k = 0; k < n && keyPlaces <= words; ++k) {
    const std::int32_t keys = column(kKeyCounts, k);
    keyPlaces += keys < 0 ? words + 1 : static_cast<std::size_t>(keys);
  }
  if (keyPlaces > words || words != firstKeyPlace + keyPlaces) {
    return chess::fail(std::string("The book's position keys do not match its lines"));
  }

  book::BookLines book;
  std::vector<std::string_view> keys;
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
    const std::int32_t flags = column(kLineFlags, k);
    std::optional<std::string_view> family = request.text();
    std::optional<std::string_view> name = request.text();
    std::optional<std::string_view> variation;
    if (flags & kHasVariation) variation = request.text();
    if ((flags & ~(kMainLine | kHasVariation)) != 0 || !family || !name ||
        ((flags & kHasVariation) && !variation)) {
      return malformed(k);
    }
    line.id = column(kIds, k);
    line.nameRank = column(kNameRanks, k);
    line.plyCount = column(kPlyCounts, k);
    line.isMainLine = (flags & kMainLine) != 0;
    line.family = *family;
    line.name = *name;
    line.variation = variation;
    const auto lineKeys = static_cast<std::size_t>(column(kKeyCounts, k));
    line.epdPerPly.reserve(lineKeys);
    for (std::size_t place = keyPlace; place < keyPlace + lineKeys; ++place) {
      const std::int32_t key = request.word(place);
      if (key < 0 || key >= keyCount) return malformed(k);
      line.epdPerPly.push_back(keys[static_cast<std::size_t>(key)]);
    }
    keyPlace += lineKeys;
  }
  for (std::size_t k = 0; k < n; ++k) {
    if (!readTexts(request, column(kUciCounts, k), book.lines[k].uci)) return malformed(k);
  }
  for (std::size_t k = 0; k < n; ++k) {
    if (!readTexts(request, column(kSanCounts, k), book.lines[k].san)) return malformed(k);
  }
  if (request.textBytesLeft() != 0) {
    return chess::fail(std::string("The book holds more texts than its lines"));
  }
  return book;
}

bool readClassificationInput(LayoutReader& request, book::ClassificationInput& input) {
  if (request.wordCount() != kClassificationWords) return false;
  const std::int32_t flags = request.word(kClassificationFlags);
  if ((flags & ~(kOpeningSelected | kVariationSelected | kHasPositionKey)) != 0) return false;
  input.selectedOpeningId.reset();
  input.selectedVariationId.reset();
  if (flags & kOpeningSelected) input.selectedOpeningId = request.word(kOpeningId);
  if (flags & kVariationSelected) input.selectedVariationId = request.word(kVariationId);
  input.uciHistory.clear();
  if (!readTexts(request, request.word(kUciCount), input.uciHistory)) return false;
  input.positionKey.reset();
  if (flags & kHasPositionKey) {
    input.positionKey = request.text();
    if (!input.positionKey) return false;
  }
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
  answer.word(bookNumber).word(static_cast<std::int32_t>(roots.size()));
  for (std::int32_t root : roots) answer.word(root);
  for (const book::OrderedVariation& variation : book.variationsByPlyThenName()) {
    answer.word(indexOf(variation.line, book));
  }
  return answer.finish();
}

const char* bookStateAnswer(const book::BookState& state, const book::BookIndex& book) {
  auto index = [&book](const book::OpeningLine* line) { return indexOf(line, book); };
  const std::int32_t flags = (state.isActiveOpeningLocked ? kLocked : 0) |
                             (state.isOffBook ? kOffBook : 0) |
                             (state.isBookCompleted ? kCompleted : 0);
  LayoutAnswer answer;
  answer.word(flags)
      .word(index(state.currentClassification))
      .word(index(state.activeOpening))
      .word(index(state.activeVariation))
      .word(index(state.lastBookOpening))
      .word(index(state.lastBookVariation))
      .word(state.offBookAtPly.value_or(0))
      .word(state.lastBookPly.value_or(0))
      .word(static_cast<std::int32_t>(state.availableVariations.size()))
      .word(static_cast<std::int32_t>(state.nextBookMoves.size()));
  for (const book::VariationRun& run : state.availableVariations) {
    answer.word(static_cast<std::int32_t>(run.begin)).word(static_cast<std::int32_t>(run.end));
  }
  for (const book::NextBookMove& move : state.nextBookMoves) {
    answer.word(index(move.representative)).word(index(move.sanLine)).word(move.lineCount);
  }
  return answer.finish();
}

}  // namespace vevuru::wasm
