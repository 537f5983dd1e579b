#include "book/book_index.hpp"

#include <algorithm>
#include <utility>

namespace vevuru::book {
namespace {

// Up to this many moves, a node's moves are found by a scan of its children.
constexpr std::size_t kScannedChildren = 8;
constexpr std::uint32_t kNone = UINT32_MAX;

// The trie hands out const nodes; while building, the index owns every one and writes to it.
MoveTrieNode& owned(const MoveTrieNode* node) { return *const_cast<MoveTrieNode*>(node); }

// The trie while the lines go in, by node and edge numbers in creation order. A node's moves are
// made at different times, so they are a list linked in creation order here; once every line is
// in, each node's moves are laid out side by side, and its ending lines too, so that the whole trie
// takes a few allocations instead of two for most of its nodes.
class TrieBuilder {
 public:
  // Room for the lines' moves, at most one node and one move for each.
  explicit TrieBuilder(std::span<const OpeningLine> lines);
  // Enters the line's moves below the root and notes the node where they end.
  void insert(const OpeningLine& line);
  // The trie, with its nodes, their moves and their ending lines in the index's arrays.
  void layOut(std::vector<MoveTrieNode>& nodes, std::vector<TrieEdge>& edges,
              std::vector<const OpeningLine*>& endings) const;

 private:
  struct Edge {
    std::string_view uci;
    std::string_view san;
    const OpeningLine* sanLine;
    std::uint32_t node;
    std::uint32_t next;  // the next move of the same node, in creation order
  };
  struct Node {
    std::uint32_t first = kNone;
    std::uint32_t last = kNone;
    std::size_t moves = 0;
    int passCount = 0;
    // Each move's edge, kept only for a node with more moves than a scan finds quickly.
    std::unordered_map<std::string_view, std::uint32_t> wide;
  };

  std::uint32_t edgeOf(const Node& node, std::string_view uci) const;
  // The node's edge for the move, made with its child node when the node has none yet.
  Edge& edgeFor(std::uint32_t node, std::string_view uci);

  std::vector<Node> nodes_ = std::vector<Node>(1);
  std::vector<Edge> edges_;
  std::vector<std::pair<std::uint32_t, const OpeningLine*>> endings_;  // (node, line), load order
};

TrieBuilder::TrieBuilder(std::span<const OpeningLine> lines) {
  std::size_t moves = 0;
  for (const OpeningLine& line : lines) moves += line.uci.size();
  nodes_.reserve(moves + 1);
  edges_.reserve(moves);
  endings_.reserve(lines.size());
}

std::uint32_t TrieBuilder::edgeOf(const Node& node, std::string_view uci) const {
  if (!node.wide.empty()) {
    auto found = node.wide.find(uci);
    return found == node.wide.end() ? kNone : found->second;
  }
  for (std::uint32_t edge = node.first; edge != kNone; edge = edges_[edge].next) {
    if (edges_[edge].uci == uci) return edge;
  }
  return kNone;
}

TrieBuilder::Edge& TrieBuilder::edgeFor(std::uint32_t node, std::string_view uci) {
  if (std::uint32_t known = edgeOf(nodes_[node], uci); known != kNone) return edges_[known];
  const auto edge = static_cast<std::uint32_t>(edges_.size());
  edges_.push_back({uci, {}, nullptr, static_cast<std::uint32_t>(nodes_.size()), kNone});
  nodes_.emplace_back();
  Node& parent = nodes_[node];
  (parent.last == kNone ? parent.first : edges_[parent.last].next) = edge;
  parent.last = edge;
  parent.moves += 1;
  if (!parent.wide.empty()) {
    parent.wide.emplace(uci, edge);
  } else if (parent.moves > kScannedChildren) {
    for (std::uint32_t k = parent.first; k != kNone; k = edges_[k].next) {
      parent.wide.emplace(edges_[k].uci, k);
    }
  }
  return edges_[edge];
}

void TrieBuilder::insert(const OpeningLine& line) {
  std::uint32_t node = 0;
  nodes_[node].passCount += 1;
  for (std::size_t k = 0; k < line.uci.size(); ++k) {
    Edge& edge = edgeFor(node, line.uci[k]);
    if (k < line.san.size()) {
      edge.san = line.san[k];
      edge.sanLine = &line;
    }
    node = edge.node;
    nodes_[node].passCount += 1;
  }
  endings_.emplace_back(node, &line);
}

void TrieBuilder::layOut(std::vector<MoveTrieNode>& nodes, std::vector<TrieEdge>& edges,
                         std::vector<const OpeningLine*>& endings) const {
  nodes.resize(nodes_.size());
  edges.resize(edges_.size());
  std::size_t place = 0;
  for (std::size_t n = 0; n < nodes_.size(); ++n) {
    MoveTrieNode& node = nodes[n];
    node.passCount = nodes_[n].passCount;
    const std::size_t first = place;
    for (std::uint32_t edge = nodes_[n].first; edge != kNone; edge = edges_[edge].next) {
      const Edge& made = edges_[edge];
      edges[place++] = {made.uci, made.san, made.sanLine, &nodes[made.node]};
    }
    node.children = std::span<const TrieEdge>(edges).subspan(first, place - first);
    if (node.children.size() > kScannedChildren) {
      for (std::size_t k = 0; k < node.children.size(); ++k) {
        node.childIndex.emplace(node.children[k].uci, k);
      }
    }
  }

  // Each node's ending lines side by side, in load order: counted, then placed.
  std::vector<std::uint32_t> begin(nodes_.size() + 1, 0);
  for (const auto& [node, line] : endings_) begin[node + 1] += 1;
  for (std::size_t n = 0; n < nodes_.size(); ++n) begin[n + 1] += begin[n];
  endings.resize(endings_.size());
  std::vector<std::uint32_t> next(begin.begin(), begin.end() - 1);
  for (const auto& [node, line] : endings_) endings[next[node]++] = line;
  for (std::size_t n = 0; n < nodes_.size(); ++n) {
    nodes[n].endingLines =
        std::span<const OpeningLine* const>(endings).subspan(begin[n], begin[n + 1] - begin[n]);
  }
}

}  // namespace

const TrieEdge* MoveTrieNode::child(std::string_view uci) const {
  if (childIndex.empty()) {
    for (const TrieEdge& edge : children) {
      if (edge.uci == uci) return &edge;
    }
    return nullptr;
  }
  auto found = childIndex.find(uci);
  return found == childIndex.end() ? nullptr : &children[found->second];
}

const OpeningLine* BookIndex::byId(int id) const {
  auto found = std::lower_bound(byId_.begin(), byId_.end(), id,
                                [](const auto& entry, int wanted) { return entry.first < wanted; });
  return found == byId_.end() || found->first != id ? nullptr : found->second;
}

const OpeningLine* BookIndex::byFamilyRoot(std::string_view family) const {
  auto found = byFamilyRoot_.find(family);
  return found == byFamilyRoot_.end() ? nullptr : found->second;
}

std::span<const EpdIndexEntry> BookIndex::epdIndex(std::string_view key) const {
  auto found = epdSlots_.find(key);
  if (found == epdSlots_.end()) return {};
  const std::uint32_t begin = epdBegin_[found->second];
  return std::span<const EpdIndexEntry>(epdEntries_)
      .subspan(begin, epdBegin_[found->second + 1] - begin);
}

std::span<const OpeningLine* const> BookIndex::collectLines(const MoveTrieNode& node) const {
  return std::span<const OpeningLine* const>(trieOrder_)
      .subspan(node.subtreeBegin, static_cast<std::size_t>(node.passCount));
}

namespace {

// The explicit-stack traversal of collectLines, from the root, noting where each subtree begins.
std::vector<const OpeningLine*> trieOrderFrom(MoveTrieNode& root) {
  std::vector<const OpeningLine*> order;
  std::vector<MoveTrieNode*> stack{&root};
  while (!stack.empty()) {
    MoveTrieNode* top = stack.back();
    stack.pop_back();
    top->subtreeBegin = static_cast<std::uint32_t>(order.size());
    order.insert(order.end(), top->endingLines.begin(), top->endingLines.end());
    for (const TrieEdge& edge : top->children) stack.push_back(&owned(edge.node));
  }
  return order;
}

// The representative order: the fewest plies, then a main line, then the smaller id.
bool representsBetter(const OpeningLine& a, const OpeningLine& b) {
  if (a.plyCount != b.plyCount) return a.plyCount < b.plyCount;
  if (a.isMainLine != b.isMainLine) return a.isMainLine;
  return a.id < b.id;
}

// Each node's representative from its ending lines and its children's representatives, taken in
// trie order and children before parents (every child is created after its parent), so that each
// node is visited once.
void chooseRepresentatives(std::vector<MoveTrieNode>& nodes) {
  for (auto node = nodes.rbegin(); node != nodes.rend(); ++node) {
    const OpeningLine* best = nullptr;
    auto consider = [&best](const OpeningLine* line) {
      if (line && (!best || representsBetter(*line, *best))) best = line;
    };
    for (const OpeningLine* line : node->endingLines) consider(line);
    for (auto edge = node->children.rbegin(); edge != node->children.rend(); ++edge) {
      consider(edge->node->representative);
    }
    node->representative = best;
  }
}

// The position key slots of the texts that the lines view, by where each text is. The lines that
// reach one position mostly view one copy of its key, so a copy's text is hashed once, when it is
// first met, and every later view of it is found by its place alone. Open addressing in one array,
// since a node per copy would cost about as much as the hashing saved.
class SlotsByCopy {
 public:
  // The slot of the view's copy, or kNone when this copy has not been met.
  std::uint32_t find(std::string_view key) const {
    if (entries_.empty()) return kNone;
    for (std::size_t k = home(key.data());; k = (k + 1) & mask()) {
      const Entry& entry = entries_[k];
      if (entry.data == nullptr) return kNone;
      if (entry.data == key.data() && entry.size == key.size()) return entry.slot;
    }
  }

  void note(std::string_view key, std::uint32_t slot) {
    if (2 * (used_ + 1) > entries_.size()) grow();
    place({key.data(), key.size(), slot});
    used_ += 1;
  }

 private:
  struct Entry {
    const char* data = nullptr;
    std::size_t size = 0;
    std::uint32_t slot = kNone;
  };

  std::size_t mask() const { return entries_.size() - 1; }
  // Copies sit a few bytes apart, so the place is spread over the table by a multiplicative hash.
  std::size_t home(const char* data) const {
    const std::uint64_t place = reinterpret_cast<std::uintptr_t>(data);
    return static_cast<std::size_t>(place * 0x9E3779B97F4A7C15ULL >> 32) & mask();
  }

  void place(const Entry& entry) {
    std::size_t k = home(entry.data);
    while (entries_[k].data != nullptr) k = (k + 1) & mask();
    entries_[k] = entry;
  }

  // Twice as large, and never more than half full.
  void grow() {
    std::vector<Entry> old = std::exchange(
        entries_, std::vector<Entry>(std::max<std::size_t>(kFirstSize, 2 * entries_.size())));
    for (const Entry& entry : old) {
      if (entry.data != nullptr) place(entry);
    }
  }

  static constexpr std::size_t kFirstSize = 1024;  // a power of two, as every size after it
  std::vector<Entry> entries_;
  std::size_t used_ = 0;
};

}  // namespace

void BookIndex::indexPositions() {
  std::size_t keyCount = 0;
  for (const OpeningLine& line : lines_) keyCount += line.epdPerPly.size();
  // Each key's slot, in the order of the keys, so that the entries are placed without looking the
  // keys up again.
  std::vector<std::uint32_t> slotOfKey;
  slotOfKey.reserve(keyCount);
  std::vector<std::uint32_t> entriesPerSlot;
  SlotsByCopy slotsByCopy;
  for (const OpeningLine& line : lines_) {
    for (std::string_view key : line.epdPerPly) {
      std::uint32_t slot = slotsByCopy.find(key);
      if (slot == kNone) {
        auto [entry, isNew] =
            epdSlots_.try_emplace(key, static_cast<std::uint32_t>(entriesPerSlot.size()));
        if (isNew) entriesPerSlot.push_back(0);
        slot = entry->second;
        slotsByCopy.note(key, slot);
      }
      entriesPerSlot[slot] += 1;
      slotOfKey.push_back(slot);
    }
  }

  // Each key's entries side by side, lines in load order and plies ascending as they came.
  epdBegin_.resize(entriesPerSlot.size() + 1);
  for (std::size_t slot = 0; slot < entriesPerSlot.size(); ++slot) {
    epdBegin_[slot + 1] = epdBegin_[slot] + entriesPerSlot[slot];
  }
  std::vector<std::uint32_t> next(epdBegin_.begin(), epdBegin_.end() - 1);
  epdEntries_.resize(keyCount);
  std::size_t place = 0;
  for (const OpeningLine& line : lines_) {
    for (std::size_t k = 0; k < line.epdPerPly.size(); ++k) {
      epdEntries_[next[slotOfKey[place++]]++] = {&line, static_cast<int>(k + 1)};
    }
  }
}

BookIndex buildBookIndex(BookLines book) {
  BookIndex index;
  index.lines_ = std::move(book.lines);
  index.texts_ = std::move(book.texts);
  index.byId_.reserve(index.lines_.size());

  TrieBuilder trie(index.lines_);
  for (const OpeningLine& line : index.lines_) {
    index.byId_.emplace_back(line.id, &line);
    trie.insert(line);

    if (!line.variation && line.name == line.family) {
      auto [entry, inserted] = index.byFamilyRoot_.try_emplace(line.family, &line);
      const OpeningLine& held = *entry->second;
      if (!inserted && (line.plyCount < held.plyCount ||
                        (line.plyCount == held.plyCount && line.id < held.id))) {
        entry->second = &line;
      }
    }
  }

  trie.layOut(index.nodes_, index.edges_, index.endings_);
  std::stable_sort(index.byId_.begin(), index.byId_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  index.indexPositions();
  index.trieOrder_ = trieOrderFrom(owned(&index.root()));
  chooseRepresentatives(index.nodes_);
  for (std::size_t k = 0; k < index.trieOrder_.size(); ++k) {
    const OpeningLine* line = index.trieOrder_[k];
    if (line->variation) {
      index.variations_.push_back({line, static_cast<std::uint32_t>(k), line->plyCount});
    }
  }
  std::stable_sort(index.variations_.begin(), index.variations_.end(),
                   [](const OrderedVariation& a, const OrderedVariation& b) {
                     return byPlyThenName(a.line, b.line);
                   });
  return index;
}

TrieWalk walkTrie(const MoveTrieNode& from, std::span<const std::string_view> moves) {
  const MoveTrieNode* node = &from;
  int depth = 0;
  for (std::string_view move : moves) {
    const TrieEdge* edge = node->child(move);
    if (!edge) break;
    node = edge->node;
    ++depth;
  }
  return {node, depth};
}

bool isPrefix(std::span<const std::string_view> a, std::span<const std::string_view> b) {
  return a.size() <= b.size() && std::equal(a.begin(), a.end(), b.begin());
}

bool byPlyThenName(const OpeningLine* a, const OpeningLine* b) {
  if (a->plyCount != b->plyCount) return a->plyCount < b->plyCount;
  return a->nameRank < b->nameRank;
}

}  // namespace vevuru::book
