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

bool isGenericFamily(const std::string& family) {
  return std::find(kGenericFamilies.begin(), kGenericFamilies.end(), family) !=
         kGenericFamilies.end();
}

bool endsAt(const OpeningLine& line, std::string_view key) {
  return line.plyCount >= 1 && static_cast<std::size_t>(line.plyCount) <= line.epdPerPly.size() &&
         line.epdPerPly[line.plyCount - 1] == key;
}

std::span<const std::string> firstMoves(std::span<const std::string> moves, int count) {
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
const OpeningLine* selectedLine(std::optional<int> id, std::span<const std::string> played,
                                const BookIndex& book) {
  if (!id) return nullptr;
  const OpeningLine* line = book.byId(*id);
  if (!line || !(isPrefix(line->uci, played) || isPrefix(played, line->uci))) return nullptr;
  return line;
}

// The representative of a book move: the fewest plies, then a main line, then the smaller id.
bool representsBetter(const OpeningLine* a, const OpeningLine* b) {
  if (a->plyCount != b->plyCount) return a->plyCount < b->plyCount;
  if (a->isMainLine != b->isMainLine) return a->isMainLine;
  return a->id < b->id;
}

BookState offBookState(const ClassificationInput& input, int depth, const BookIndex& book) {
  BookState state;
  if (depth > 0) state.lastBookMove = LastBookMove{input.sanHistory[depth - 1], depth};
  const OpeningLine* deepest = deepestNamedLine(book, input.uciHistory, depth, std::nullopt);
  Naming naming = namingOf(deepest, book);
  state.lastBookOpening = naming.opening;
  state.lastBookVariation = naming.variation;
  state.isOffBook = true;
  state.offBookAtPly = depth + 1;
  return state;
}

}  // namespace

int specificityRank(const OpeningLine& line) {
  if (isGenericFamily(line.family)) return line.variation ? 1 : 0;
  if (!line.variation) return 2;
  return line.variation->find(',') == std::string::npos ? 3 : 4;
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

const OpeningLine* deepestNamedLine(const BookIndex& book, std::span<const std::string> moves,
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

std::vector<NextBookMove> nextBookMovesAt(const BookIndex& book, const MoveTrieNode& node) {
  std::vector<NextBookMove> moves;
  moves.reserve(node.children.size());
  for (const TrieEdge& edge : node.children) {
    std::span<const OpeningLine* const> lines = book.collectLines(*edge.node);
    auto representative = std::min_element(lines.begin(), lines.end(), representsBetter);
    moves.push_back({edge.san.empty() ? edge.uci : edge.san, edge.uci,
                     representative == lines.end() ? nullptr : *representative,
                     edge.node->passCount});
  }
  std::stable_sort(moves.begin(), moves.end(), [](const NextBookMove& a, const NextBookMove& b) {
    return a.lineCount > b.lineCount;
  });
  return moves;
}

BookState classifyPosition(const ClassificationInput& input, const BookIndex& book) {
  std::span<const std::string> played = input.uciHistory;
  const int n = static_cast<int>(played.size());
  std::optional<std::string_view> key;
  if (!input.epdHistory.empty()) key = input.epdHistory.back();

  // 1-2. The played moves in the trie.
  TrieWalk walk = walkTrie(book.root(), played);
  std::span<const std::string> path = firstMoves(played, walk.depth);
  bool inBook = walk.depth == n;

  // 3. The same position reached by a move order the book holds.
  if (!inBook && n > 0 && input.epdHistory.size() >= static_cast<std::size_t>(n)) {
    for (const EpdIndexEntry& entry : book.epdIndex(input.epdHistory[n - 1])) {
      if (entry.ply != n) continue;
      path = firstMoves(entry.line->uci, n);
      walk = walkTrie(book.root(), path);
      inBook = true;
      break;
    }
  }

  // 4. Off book: reported from the played move order.
  if (!inBook) return offBookState(input, walk.depth, book);

  const MoveTrieNode& node = *walk.node;
  const int depth = walk.depth;

  // 5-7. The classification: the deepest named line, or the selected line that matches the moves.
  const OpeningLine* deepest = deepestNamedLine(book, path, depth, key);
  const OpeningLine* selected = selectedLine(input.selectedVariationId, played, book);
  if (!selected) selected = selectedLine(input.selectedOpeningId, played, book);
  const OpeningLine* classification = deepest;
  if (selected) {
    bool deeperLineTakesOver =
        n > selected->plyCount && deepest && deepest->plyCount > selected->plyCount;
    if (!deeperLineTakesOver) classification = selected;
  }

  BookState state;
  // 8-9. Locking and naming.
  state.currentClassification = classification;
  state.isActiveOpeningLocked =
      selected || (classification && specificityRank(*classification) >= kLockThreshold);
  Naming naming = namingOf(classification, book);
  if (state.isActiveOpeningLocked) {
    state.activeOpening = naming.opening;
    state.activeVariation = naming.variation;
  }
  state.lastBookOpening = naming.opening;
  state.lastBookVariation = naming.variation;

  // 10. Variations beyond the current position: the node's collected lines, kept when they have a
  // variation and go further, in a stable byPlyThenName order. The index holds every line in that
  // order already; the node's lines are those within its slice of the trie order.
  const std::uint32_t subtreeEnd = node.subtreeBegin + static_cast<std::uint32_t>(node.passCount);
  for (const TrieOrderedLine& entry : book.linesByPlyThenName()) {
    const OpeningLine& line = *entry.line;
    if (entry.trieIndex >= node.subtreeBegin && entry.trieIndex < subtreeEnd && line.variation &&
        line.plyCount > depth) {
      state.availableVariations.push_back(&line);
    }
  }

  // 11-12. Book moves from here and the last move played.
  state.nextBookMoves = nextBookMovesAt(book, node);
  if (n > 0) state.lastBookMove = LastBookMove{input.sanHistory[n - 1], n};

  // 13. Completion.
  state.isBookCompleted =
      n > 0 && ((selected && selected->plyCount == n) || state.nextBookMoves.empty());
  if (state.isBookCompleted && classification) {
    state.completedOpeningName = classification->family;
    state.completedVariationName = classification->variation;
  }
  return state;
}

}  // namespace vevuru::book
