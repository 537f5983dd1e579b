#include "book/book_index.hpp"

#include <algorithm>
#include <utility>

namespace vevuru::book {
namespace {

// Up to this many moves, a node's moves are found by a scan of its children.
constexpr std::size_t kScannedChildren = 8;

// The trie hands out const nodes; while building, the index owns every one and writes to it.
MoveTrieNode& owned(const MoveTrieNode* node) { return *const_cast<MoveTrieNode*>(node); }

// The node's edge for the move, made (with its node among `nodes`) when the node has none yet.
TrieEdge& edgeFor(MoveTrieNode& node, std::string_view uci, std::deque<MoveTrieNode>& nodes) {
  if (const TrieEdge* edge = node.child(uci)) return const_cast<TrieEdge&>(*edge);
  const std::size_t place = node.children.size();
  node.children.push_back({uci, {}, nullptr, &nodes.emplace_back()});
  if (!node.childIndex.empty()) {
    node.childIndex.emplace(uci, place);
  } else if (place == kScannedChildren) {
    for (std::size_t k = 0; k <= place; ++k) node.childIndex.emplace(node.children[k].uci, k);
  }
  return node.children.back();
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
void chooseRepresentatives(std::deque<MoveTrieNode>& nodes) {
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

}  // namespace

void BookIndex::indexPositions() {
  std::size_t keyCount = 0;
  for (const OpeningLine& line : lines_) keyCount += line.epdPerPly.size();
  // Each key's slot, in the order of the keys, so that the entries are placed without looking the
  // keys up again.
  std::vector<std::uint32_t> slotOfKey;
  slotOfKey.reserve(keyCount);
  std::vector<std::uint32_t> entriesPerSlot;
  for (const OpeningLine& line : lines_) {
    for (const std::string& key : line.epdPerPly) {
      auto [entry, isNew] =
          epdSlots_.try_emplace(key, static_cast<std::uint32_t>(entriesPerSlot.size()));
      if (isNew) entriesPerSlot.push_back(0);
      entriesPerSlot[entry->second] += 1;
      slotOfKey.push_back(entry->second);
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

BookIndex buildBookIndex(std::vector<OpeningLine> lines) {
  BookIndex index;
  index.lines_ = std::move(lines);
  index.nodes_.emplace_back();
  MoveTrieNode& root = index.nodes_.front();
  index.byId_.reserve(index.lines_.size());

  for (const OpeningLine& line : index.lines_) {
    index.byId_.emplace_back(line.id, &line);

    root.passCount += 1;
    MoveTrieNode* current = &root;
    for (std::size_t k = 0; k < line.uci.size(); ++k) {
      TrieEdge& edge = edgeFor(*current, line.uci[k], index.nodes_);
      if (k < line.san.size()) {
        edge.san = line.san[k];
        edge.sanLine = &line;
      }
      current = &owned(edge.node);
      current->passCount += 1;
    }
    current->endingLines.push_back(&line);

    if (!line.variation && line.name == line.family) {
      auto [entry, inserted] = index.byFamilyRoot_.try_emplace(line.family, &line);
      const OpeningLine& held = *entry->second;
      if (!inserted && (line.plyCount < held.plyCount ||
                        (line.plyCount == held.plyCount && line.id < held.id))) {
        entry->second = &line;
      }
    }
  }

  std::stable_sort(index.byId_.begin(), index.byId_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  index.indexPositions();
  index.trieOrder_ = trieOrderFrom(root);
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

TrieWalk walkTrie(const MoveTrieNode& from, std::span<const std::string> moves) {
  const MoveTrieNode* node = &from;
  int depth = 0;
  for (const std::string& move : moves) {
    const TrieEdge* edge = node->child(move);
    if (!edge) break;
    node = edge->node;
    ++depth;
  }
  return {node, depth};
}

bool isPrefix(std::span<const std::string> a, std::span<const std::string> b) {
  return a.size() <= b.size() && std::equal(a.begin(), a.end(), b.begin());
}

bool byPlyThenName(const OpeningLine* a, const OpeningLine* b) {
  if (a->plyCount != b->plyCount) return a->plyCount < b->plyCount;
  return a->nameRank < b->nameRank;
}

}  // namespace vevuru::book
