// One named line of the opening book, as the book engine keeps it: the fields the index and the
// classifier read, and the rank of its name in the page's locale-aware name order.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vevuru::book {

struct OpeningLine {
  int id = 0;
  std::string family;
  std::string name;
  std::optional<std::string> variation;  // none for a family-level line
  std::vector<std::string> san;
  std::vector<std::string> uci;
  std::vector<std::string> epdPerPly;  // position key after ply k at index k - 1
  int plyCount = 0;
  bool isMainLine = false;
  // Where `name` stands in the locale-aware name order; lines with equal names share a rank. The
  // engine never compares names as text, so its orderings agree with the page's collator.
  int nameRank = 0;
};

}  // namespace vevuru::book
