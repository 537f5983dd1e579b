#include "book/classifier.hpp"

#include <algorithm>
#include <array>

namespace vevuru::book {
namespace {

// Families whose names say little about the opening: they never lock the classification alone.
constexpr std::array<std::string_view, 11> kGenericFamilies = {
    "King's Pawn Game",  "King's Knight Opening", "Queen's Pawn Game", "Open Game",
    "Semi-Open Game",    "Closed Game",           "Indian Game",       "Indian Defense",
    "Irregular Opening", "Van't Kruijs Opening",  "Zukertort Opening",
};

bool isGenericFamily(std::string_view family) {
  return std::find(kGenericFamilies.begin(), kGenericFamilies.end(), family) !=
         kGenericFamilies.end();
}

bool endsAt(const OpeningLine& line, std::string_view key) {
  return line.plyCount >= 1 && static_cast<std::size_t>(line.plyCount) <= line.epdPerPly.size() &&
         line.epdPerPly[line.plyCount - 1] == key;
}

std::span<const std::string_view> firstMoves(std::span<const std::string_view> moves, int count) {
  return moves.first(std::min(moves.size(), static_cast<std::size_t>(count)));
}

// The opening and variation that a classification stands for.
struct Naming {
  const OpeningLine* opening = nullptr;
  const OpeningLine* variation = nullptr;
};

Naming namingOf(const OpeningLine* line, const BookIndex& book) {
  if (!line) return {};
  return {&familyRootOf(*line, book), line->variation ? line : nullptr};
}

// A selected id counts when it names a line whose moves and the played moves are prefixes one of
// the other.
const OpeningLine* selectedLine(std::optional<int> id, std::span<const std::string_view> played,
                                const BookIndex& book) {
  if (!id) return nullptr;
  const OpeningLine* line = book.byId(*id);
  if (!line || !(isPrefix(line->uci, played) || isPrefix(played, line->uci))) return nullptr;
  return line;
}

// Ply `ply` (1-based) as the last book ply, or none before the first ply.
std::optional<int> lastBookPlyAt(int ply) {
  if (ply <= 0) return std::nullopt;
  return ply;
}

BookState offBookState(const ClassificationInput& input, int depth, const BookIndex& book) {
  BookState state;
  state.lastBookPly = lastBookPlyAt(depth);
  const OpeningLine* deepest = deepestNamedLine(book, input.uciHistory, depth, std::nullopt);
  Naming naming = namingOf(deepest, book);
  state.lastBookOpening = naming.opening;
  state.lastBookVariation = naming.variation;
  state.isOffBook = true;
  state.offBookAtPly = depth + 1;
  return state;
}

// Where the played moves stand in the trie: the moves followed and the node they reach.
struct BookPath {
  std::span<const std::string_view> moves;
  TrieWalk walk;
  bool inBook;
};

// Along the played moves, or, when they leave the trie, along the first book line that stands in
// the same position (the position key) after as many plies; that line's moves become the path.
BookPath bookPathOf(const ClassificationInput& input, const BookIndex& book) {
  std::span<const std::string_view> played = input.uciHistory;
  const TrieWalk walk = walkTrie(book.root(), played);
  if (static_cast<std::size_t>(walk.depth) == played.size()) return {played, walk, true};
  if (!played.empty() && input.positionKey) {
    const int n = static_cast<int>(played.size());
    for (const EpdIndexEntry& entry : book.epdIndex(*input.positionKey)) {
      if (entry.ply != n) continue;
      std::span<const std::string_view> moves = firstMoves(entry.line->uci, n);
      return {moves, walkTrie(book.root(), moves), true};
    }
  }
  return {firstMoves(played, walk.depth), walk, false};
}

// The line that names the moves: the deepest named line, or the selected line that the moves
// follow, unless more moves were played than it has and the deepest line is longer.
const OpeningLine* classificationOf(const OpeningLine* deepest, const OpeningLine* selected,
                                    int played) {
  if (!selected) return deepest;
  const bool deeperLineTakesOver =
      played > selected->plyCount && deepest && deepest->plyCount > selected->plyCount;
  return deeperLineTakesOver ? deepest : selected;
}

// Named variations that go beyond the node: its collected lines with a variation and more plies
// than its depth, in a stable byPlyThenName order. The index holds every line with a variation in
// that order already, fewer plies first, so those beyond the depth are one tail of it; the node's
// lines are those within its slice of the trie order.
std::vector<VariationRun> variationsBeyond(const MoveTrieNode& node, int depth,
                                           const BookIndex& book) {
  std::span<const OrderedVariation> all = book.variationsByPlyThenName();
  auto beyond = std::partition_point(
      all.begin(), all.end(), [depth](const OrderedVariation& v) { return v.plyCount <= depth; });
  const auto lineCount = static_cast<std::uint32_t>(node.passCount);
  const std::uint32_t begin = node.subtreeBegin;
  // Unsigned, so that a place before the slice wraps around beyond it.
  auto inSlice = [&](std::uint32_t k) { return all[k].trieIndex - begin < lineCount; };
  const auto size = static_cast<std::uint32_t>(all.size());
  std::vector<VariationRun> runs;
  for (auto k = static_cast<std::uint32_t>(beyond - all.begin()); k < size;) {
    while (k < size && !inSlice(k)) ++k;
    if (k == size) break;
    const std::uint32_t first = k;
    while (k < size && inSlice(k)) ++k;
    runs.push_back({first, k});
  }
  return runs;
}

}  // namespace

int specificityRank(const OpeningLine& line) {
  if (isGenericFamily(line.family)) return line.variation ? 1 : 0;
  if (!line.variation) return 2;
  return line.variation->find(',') == std::string_view::npos ? 3 : 4;
}

const OpeningLine& familyRootOf(const OpeningLine& line, const BookIndex& book) {
  const OpeningLine* root = book.byFamilyRoot(line.family);
  return root ? *root : line;
}

bool preferLine(const OpeningLine& candidate, const OpeningLine& best,
                std::optional<std::string_view> key) {
  if (key) {
    bool candidateEnds = endsAt(candidate, *key);
    bool bestEnds = endsAt(best, *key);
    if (candidateEnds != bestEnds) return candidateEnds;
  }
  if (candidate.variation.has_value() != best.variation.has_value()) {
    return candidate.variation.has_value();
  }
  if (candidate.isMainLine != best.isMainLine) return candidate.isMainLine;
  return candidate.id < best.id;
}

const OpeningLine* deepestNamedLine(const BookIndex& book, std::span<const std::string_view> moves,
                                    int depthLimit, std::optional<std::string_view> key) {
  const OpeningLine* best = nullptr;
  int bestDepth = -1;
  const MoveTrieNode* node = &book.root();
  for (int g = 0; g <= depthLimit && node; ++g) {
    for (const OpeningLine* line : node->endingLines) {
      if (line->plyCount > depthLimit) continue;
      if (g > bestDepth || (g == bestDepth && preferLine(*line, *best, key))) {
        best = line;
        bestDepth = g;
      }
    }
    if (g < depthLimit) {
      const TrieEdge* edge =
          static_cast<std::size_t>(g) < moves.size() ? node->child(moves[g]) : nullptr;
      node = edge ? edge->node : nullptr;
    }
  }
  return best;
}

std::vector<NextBookMove> nextBookMovesAt(const MoveTrieNode& node) {
  std::vector<NextBookMove> moves;
  moves.reserve(node.children.size());
  for (const TrieEdge& edge : node.children) {
    const bool named = !edge.san.empty();
    moves.push_back({named ? edge.san : edge.uci, edge.uci, named ? edge.sanLine : nullptr,
                     edge.node->representative, edge.node->passCount});
  }
  std::stable_sort(moves.begin(), moves.end(), [](const NextBookMove& a, const NextBookMove& b) {
    return a.lineCount > b.lineCount;
  });
  return moves;
}

BookState classifyPosition(const ClassificationInput& input, const BookIndex& book) {
  std::span<const std::string_view> played = input.uciHistory;
  const int n = static_cast<int>(played.size());
  const BookPath path = bookPathOf(input, book);
  // Off book is reported from the played move order.
  if (!path.inBook) return offBookState(input, path.walk.depth, book);

  const OpeningLine* deepest =
      deepestNamedLine(book, path.moves, path.walk.depth, input.positionKey);
  const OpeningLine* selected = selectedLine(input.selectedVariationId, played, book);
  if (!selected) selected = selectedLine(input.selectedOpeningId, played, book);
  const OpeningLine* classification = classificationOf(deepest, selected, n);

  BookState state;
  state.currentClassification = classification;
  state.isActiveOpeningLocked =
      selected || (classification && specificityRank(*classification) >= kLockThreshold);
  const Naming naming = namingOf(classification, book);
  if (state.isActiveOpeningLocked) {
    state.activeOpening = naming.opening;
    state.activeVariation = naming.variation;
  }
  state.lastBookOpening = naming.opening;
  state.lastBookVariation = naming.variation;

  state.availableVariations = variationsBeyond(*path.walk.node, path.walk.depth, book);
  state.nextBookMoves = nextBookMovesAt(*path.walk.node);
  state.lastBookPly = lastBookPlyAt(n);
  state.isBookCompleted =
      n > 0 && ((selected && selected->plyCount == n) || state.nextBookMoves.empty());
  return state;
}

}  // namespace vevuru::book
