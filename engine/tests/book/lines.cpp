#include "lines.hpp"

#include <gtest/gtest.h>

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
  return {replay->sanHistory, replay->uciHistory, replay->epdHistory, openingId, variationId};
}

}  // namespace vevuru::book::testing
