// The classification input of moves played from the start position, as the page sends it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "book/classifier.hpp"

namespace vevuru::test_support {

// For SAN moves played from the start position, with the selection; the moves and the position
// key it views are kept for the whole run. Throws std::invalid_argument when the moves cannot be
// played.
book::ClassificationInput playedInput(const std::vector<std::string>& san,
                                      std::optional<int> openingId = std::nullopt,
                                      std::optional<int> variationId = std::nullopt);

}  // namespace vevuru::test_support
