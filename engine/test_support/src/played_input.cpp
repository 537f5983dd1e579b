/*
 * Replays SAN moves from the start position and turns the replay into a classification input
 * holding its UCI moves and, when a position was reached, the last position key.
 */
#include "test_support/played_input.hpp"

#include <stdexcept>

#include "book/text_store.hpp"
#include "chess/replay.hpp"

namespace vevuru::test_support {

book::ClassificationInput playedInput(const std::vector<std::string>& san,
                                      std::optional<int> openingId,
                                      std::optional<int> variationId) {
  // Function-static, so the views in every returned input stay valid for the rest of the run; each
  // call adds texts and none are freed.
  static book::TextStore texts;
  auto replay = chess::replayLine(san, static_cast<int>(san.size()) - 1);
  if (!replay.ok()) throw std::invalid_argument("the moves cannot be played");
  // Starts with no moves and no key, keeping the given selection.
  book::ClassificationInput input{{}, std::nullopt, openingId, variationId};
  for (const std::string& move : replay->uciHistory) input.uciHistory.push_back(texts.keep(move));
  if (!replay->epdHistory.empty()) input.positionKey = texts.keep(replay->epdHistory.back());
  return input;
}

}  // namespace vevuru::test_support
