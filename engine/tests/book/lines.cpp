/*
 * Builds the indexes the book tests run against: the shipped book, read from VEVURU_OPENINGS_DB
 * with its names ranked, and small indexes of hand-made lines whose texts live in one static
 * store. availableLines maps a state's runs over variationsByPlyThenName back to book lines. On
 * the way it checks that each run is non-empty and that the runs ascend without touching.
 */
#include "lines.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "test_support/book_file.hpp"
#include "test_support/name_order.hpp"

namespace vevuru::book::testing {

const BookIndex& realBook() {
  // A function-local static, so the file is read, ranked and indexed on the first call only, and
  // every later call returns the same index.
  static const BookIndex book = [] {
    BookLines read = test_support::readBookFile(VEVURU_OPENINGS_DB);
    test_support::rankNames(read.lines);
    return buildBookIndex(std::move(read));
  }();
  return book;
}

BookIndex fixtureBook(std::vector<OpeningLine> lines) {
  // The hand-made lines, with the second member of BookLines left empty.
  return buildBookIndex({std::move(lines), {}});
}

OpeningLine fixtureLine(int id, std::string family, std::optional<std::string> variation,
                        std::vector<std::string> moves) {
  // The texts of hand-made lines are kept for the whole test run, so that any index may view them.
  static TextStore texts;
  OpeningLine line;
  line.id = id;
  line.name = texts.keep(variation ? family + ": " + *variation : family);
  line.family = texts.keep(family);
  if (variation) line.variation = texts.keep(*variation);
  for (const std::string& move : moves) line.uci.push_back(texts.keep(move));
  // All three per-ply lists view the same kept strings, so each move serves as its own SAN and its
  // own position key.
  line.san = line.epdPerPly = line.uci;
  line.plyCount = static_cast<int>(moves.size());
  // A comma in the variation marks a side line; a line without a variation counts as a main line.
  line.isMainLine = !line.variation || line.variation->find(',') == std::string::npos;
  return line;
}

std::vector<const OpeningLine*> availableLines(const BookState& state, const BookIndex& book) {
  std::vector<const OpeningLine*> lines;
  std::optional<std::uint32_t> previousEnd;
  for (const VariationRun& run : state.availableVariations) {
    EXPECT_LT(run.begin, run.end) << "a run holds at least one variation";
    if (previousEnd) {
      // Strictly greater, so two touching runs, which should have been one run, fail.
      EXPECT_GT(run.begin, *previousEnd) << "runs ascend, each as long as it goes";
    }
    previousEnd = run.end;
    for (std::uint32_t k = run.begin; k < run.end; ++k) {
      // begin and end index into variationsByPlyThenName, with end excluded.
      lines.push_back(book.variationsByPlyThenName()[k].line);
    }
  }
  return lines;
}

}  // namespace vevuru::book::testing
