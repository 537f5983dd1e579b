#include "lines.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "chess/replay.hpp"
#include "test_support/book_file.hpp"
#include "test_support/name_order.hpp"

namespace vevuru::book::testing {

const BookIndex& realBook() {
  static const BookIndex book =
      buildBookIndex(test_support::rankNames(test_support::readBookFile(VEVURU_OPENINGS_DB)));
  return book;
}

OpeningLine fixtureLine(int id, std::string family, std::optional<std::string> variation,
                        std::vector<std::string> moves) {
  OpeningLine line;
  line.id = id;
  line.name = variation ? family + ": " + *variation : family;
  line.family = std::move(family);
  line.variation = std::move(variation);
  line.san = moves;
  line.uci = moves;
  line.epdPerPly = moves;
  line.plyCount = static_cast<int>(moves.size());
  line.isMainLine = !line.variation || line.variation->find(',') == std::string::npos;
  return line;
}

ClassificationInput playedInput(const std::vector<std::string>& san, std::optional<int> openingId,
                                std::optional<int> variationId) {
  auto replay = chess::replayLine(san, static_cast<int>(san.size()) - 1);
  EXPECT_TRUE(replay.ok()) << "the test's moves must be playable";
  if (!replay.ok()) return {};
  static std::set<std::string> keys;
  std::optional<std::string_view> key;
  if (!replay->epdHistory.empty()) key = *keys.insert(replay->epdHistory.back()).first;
  return {replay->uciHistory, key, openingId, variationId};
}

std::vector<const OpeningLine*> availableLines(const BookState& state, const BookIndex& book) {
  std::vector<const OpeningLine*> lines;
  std::optional<std::uint32_t> previousEnd;
  for (const VariationRun& run : state.availableVariations) {
    EXPECT_LT(run.begin, run.end) << "a run holds at least one variation";
    if (previousEnd) {
      EXPECT_GT(run.begin, *previousEnd) << "runs ascend, each as long as it goes";
    }
    previousEnd = run.end;
    for (std::uint32_t k = run.begin; k < run.end; ++k) {
      lines.push_back(book.variationsByPlyThenName()[k].line);
    }
  }
  return lines;
}

}  // namespace vevuru::book::testing
