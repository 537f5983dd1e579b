// The locale-aware name order, ranked once per book. The page ranks names with
// `new Intl.Collator('en')`; this is the same collation through ICU (locale "en", tertiary
// strength, punctuation not ignored), so native orderings agree with the page's.
#pragma once

#include <vector>

#include "book/opening_line.hpp"

namespace vevuru::test_support {

// Sets every line's `nameRank`: 0 for the first name in collation order, one more for each
// following name that the collator tells apart from the one before; equal names share a rank.
void rankNames(std::vector<book::OpeningLine>& lines);

}  // namespace vevuru::test_support
