// Where a line of played moves stands in the opening book: the named line that describes it,
// whether that is specific enough to lock onto, the variations further on, the book moves that
// follow, and whether the moves left the book or finished the selected line.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "book/book_index.hpp"
#include "book/opening_line.hpp"

namespace vevuru::book {

// The moves played from the standard start position and the user's selection. The position key
// is that of the position the moves reach, which finds the book again after a transposition. The
// moves and the key view the caller's texts.
struct ClassificationInput {
  std::vector<std::string_view> uciHistory;
  std::optional<std::string_view> positionKey;
  std::optional<int> selectedOpeningId;
  std::optional<int> selectedVariationId;
};

// The texts view the index's own moves.
struct NextBookMove {
  std::string_view san;  // as the book writes it; the UCI text when the trie holds no SAN for it
  std::string_view uci;
  const OpeningLine* sanLine;         // whose SAN at this ply `san` is; null when it is the UCI
  const OpeningLine* representative;  // the shortest line behind the move; null when there is none
  int lineCount;                      // the lines that continue with this move
};

// Consecutive entries [begin, end) of the index's variationsByPlyThenName().
struct VariationRun {
  std::uint32_t begin;
  std::uint32_t end;
  bool operator==(const VariationRun&) const = default;
};

struct BookState {
  const OpeningLine* currentClassification = nullptr;
  bool isActiveOpeningLocked = false;
  const OpeningLine* activeOpening = nullptr;
  const OpeningLine* activeVariation = nullptr;
  // As runs of the index's variation order, so that the many variations of an early position are
  // a few numbers.
  std::vector<VariationRun> availableVariations;
  std::vector<NextBookMove> nextBookMoves;
  // The last played ply (1-based) that the book holds; none before the first. The caller, who
  // holds the played moves, names it.
  std::optional<int> lastBookPly;
  const OpeningLine* lastBookOpening = nullptr;
  const OpeningLine* lastBookVariation = nullptr;
  bool isOffBook = false;
  std::optional<int> offBookAtPly;
  // The selected line is played to its end, or the book has no further move: the current
  // classification names the completed opening and variation.
  bool isBookCompleted = false;
};

BookState classifyPosition(const ClassificationInput& input, const BookIndex& book);

// A specificity rank of at least this locks the classification.
inline constexpr int kLockThreshold = 2;

// 0 family-level line of a generic family, 1 variation of a generic family, 2 family-level line
// of any other family, 3 variation without a comma, 4 variation path with a comma.
int specificityRank(const OpeningLine& line);

// The family's root line, or the line itself when its family has none.
const OpeningLine& familyRootOf(const OpeningLine& line, const BookIndex& book);

// Whether `candidate` beats `best` among lines ending at the same trie node: ending at the key,
// then having a variation, then being a main line, then the smaller id.
bool preferLine(const OpeningLine& candidate, const OpeningLine& best,
                std::optional<std::string_view> key);

// The line ending deepest along the first `depthLimit` moves (no longer than that), chosen
// between lines of the same node by preferLine; null when no line ends on the way.
const OpeningLine* deepestNamedLine(const BookIndex& book, std::span<const std::string_view> moves,
                                    int depthLimit, std::optional<std::string_view> key);

// The book moves from the node, most lines first, equal counts in creation order.
std::vector<NextBookMove> nextBookMovesAt(const MoveTrieNode& node);

}  // namespace vevuru::book
