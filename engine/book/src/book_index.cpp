#include "book/book_index.hpp"

#include <algorithm>
#include <utility>

namespace vevuru::book {
namespace {

// The trie hands out const nodes; while building, the index owns every one and writes to it.
MoveTrieNode& owned(const MoveTrieNode* node) { return *const_cast<MoveTrieNode*>(node); }

}  // namespace

const TrieEdge* MoveTrieNode::child(std::string_view uci) const {
  auto found = childIndex.find(uci);
  return found == childIndex.end() ? nullptr : &children[found->second];
}

const OpeningLine* BookIndex::byId(int id) const {
  auto found = byId_.find(id);
  return found == byId_.end() ? nullptr : found->second;
}

const OpeningLine* BookIndex::byFamilyRoot(const std::string& family) const {
  auto found = byFamilyRoot_.find(family);
  return found == byFamilyRoot_.end() ? nullptr : found->second;
}

std::span<const EpdIndexEntry> BookIndex::epdIndex(std::string_view key) const {
  auto found = epdIndex_.find(key);
  if (found == epdIndex_.end()) return {};
  return found->second;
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

BookIndex buildBookIndex(std::vector<OpeningLine> lines) {
  BookIndex index;
  index.lines_ = std::move(lines);
  index.nodes_.emplace_back();
  MoveTrieNode& root = index.nodes_.front();
  index.byId_.reserve(index.lines_.size());

  for (const OpeningLine& line : index.lines_) {
    index.byId_.emplace(line.id, &line);

    root.passCount += 1;
    MoveTrieNode* current = &root;
    for (std::size_t k = 0; k < line.uci.size(); ++k) {
      const std::string& move = line.uci[k];
      auto [place, isNew] = current->childIndex.try_emplace(move, current->children.size());
      if (isNew) current->children.push_back({move, {}, nullptr, &index.nodes_.emplace_back()});
      TrieEdge& edge = current->children[place->second];
      if (k < line.san.size()) {
        edge.san = line.san[k];
        edge.sanLine = &line;
      }
      current = &owned(edge.node);
      current->passCount += 1;
    }
    current->endingLines.push_back(&line);

    for (std::size_t k = 0; k < line.epdPerPly.size(); ++k) {
      index.epdIndex_[line.epdPerPly[k]].push_back({&line, static_cast<int>(k + 1)});
    }

    if (!line.variation && line.name == line.family) {
      auto [entry, inserted] = index.byFamilyRoot_.try_emplace(line.family, &line);
      const OpeningLine& held = *entry->second;
      if (!inserted && (line.plyCount < held.plyCount ||
                        (line.plyCount == held.plyCount && line.id < held.id))) {
        entry->second = &line;
      }
    }
  }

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
