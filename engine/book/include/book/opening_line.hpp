// One named line of the opening book, as the book engine keeps it: the fields the index and the
// classifier read, and the rank of its name in the page's locale-aware name order.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "book/text_store.hpp"

namespace vevuru::book {

// Every text views the book's store (BookLines::texts): a book is loaded once and never changed,
// so its texts are kept together, and thousands of its lines pass through the same positions, so
// each position key is kept once for all of them.
struct OpeningLine {
  int id = 0;
  std::string_view family;
  std::string_view name;
  std::optional<std::string_view> variation;  // none for a family-level line
  std::vector<std::string_view> san;
  std::vector<std::string_view> uci;
  std::vector<std::string_view> epdPerPly;  // position key after ply k at index k - 1
  int plyCount = 0;
  bool isMainLine = false;
  // Where `name` stands in the locale-aware name order; lines with equal names share a rank. The
  // engine never compares names as text, so its orderings agree with the page's collator.
  int nameRank = 0;
};

// A book's lines in load order and the texts they view. Lines may also view texts kept elsewhere
// that outlive every index built from them.
struct BookLines {
  std::vector<OpeningLine> lines;
  TextStore texts;
};

}  // namespace vevuru::book
