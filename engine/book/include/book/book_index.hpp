// The book index: a move trie keyed by UCI text, lines by id, lines by position key and the root
// line of every family. Built once from the lines in load order and never changed afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "book/opening_line.hpp"

namespace vevuru::book {

struct MoveTrieNode;

// One move out of a trie node. The texts view the index's own lines, which never move.
struct TrieEdge {
  std::string_view uci;
  // The node's SAN for this move as the book writes it, that of the last line giving one (sanLine,
  // at the ply of this move); empty and null when no line gave one.
  std::string_view san;
  const OpeningLine* sanLine;
  const MoveTrieNode* node;
};

// The position after one sequence of moves that begins some line.
struct MoveTrieNode {
  // In creation order: the load order of the first line that made the move here.
  std::span<const TrieEdge> children;
  std::span<const OpeningLine* const>
      endingLines;    // lines whose moves end exactly here, load order
  int passCount = 0;  // lines passing through or ending here
  // Where the lines of this subtree (passCount of them) begin in the index's trie order.
  std::uint32_t subtreeBegin = 0;
  // The line that stands for this subtree: the fewest plies, then a main line, then the smaller id
  // (the first in trie order among equals); null when no line ends here or below.
  const OpeningLine* representative = nullptr;
  // Each move's place in `children`, kept only once a node has more moves than a scan of
  // `children` finds quickly (nearly every node has one or two), so that a node with many moves is
  // still searched in constant time. The keys view the UCI texts of the index's own lines, which
  // never move.
  std::unordered_map<std::string_view, std::size_t> childIndex;

  const TrieEdge* child(std::string_view uci) const;
};

// A line stands in the keyed position after `ply` (1-based) of its plies.
struct EpdIndexEntry {
  const OpeningLine* line;
  int ply;
};

// A line with a variation, its place in the trie order and its ply count, side by side so that a
// scan over many of them reads one array.
struct OrderedVariation {
  const OpeningLine* line;
  std::uint32_t trieIndex;
  int plyCount;
};

class BookIndex {
 public:
  BookIndex(BookIndex&&) = default;
  BookIndex& operator=(BookIndex&&) = default;
  // Everything inside points into the index's own lines and nodes, so it is never copied.
  BookIndex(const BookIndex&) = delete;
  BookIndex& operator=(const BookIndex&) = delete;

  const MoveTrieNode& root() const { return nodes_.front(); }
  // The lines in load order.
  std::span<const OpeningLine> lines() const { return lines_; }
  // Null when no line has this id.
  const OpeningLine* byId(int id) const;
  // The shortest family-level line of the family (smallest id among equally short ones); null for
  // a family without family-level lines.
  const OpeningLine* byFamilyRoot(std::string_view family) const;
  // Every (line, ply) standing in the keyed position: lines in load order, plies ascending.
  std::span<const EpdIndexEntry> epdIndex(std::string_view key) const;

  // Every line ending at the node or below it. Explicit-stack order: a node's ending lines, then
  // its children with the one created last taken first. That order visits each subtree whole, so
  // the lines of every node are one slice of the root's order, kept ready at build time.
  std::span<const OpeningLine* const> collectLines(const MoveTrieNode& node) const;
  // The lines with a variation by byPlyThenName (fewer plies, then name), equal ones in trie
  // order: any node's such lines taken from here in this order are its collected lines with a
  // variation after a stable sort.
  std::span<const OrderedVariation> variationsByPlyThenName() const { return variations_; }

  std::size_t nodeCountBesidesRoot() const { return nodes_.size() - 1; }
  std::size_t epdKeyCount() const { return epdSlots_.size(); }

 private:
  friend BookIndex buildBookIndex(BookLines book);
  BookIndex() = default;
  // Fills the position index from the lines.
  void indexPositions();

  std::vector<OpeningLine> lines_;
  TextStore texts_;  // what the lines' names and position keys view
  // In creation order, the root first; every node's moves and ending lines are one slice of
  // edges_ and endings_.
  std::vector<MoveTrieNode> nodes_;
  std::vector<TrieEdge> edges_;
  std::vector<const OpeningLine*> endings_;
  // By ascending id, equal ids in load order: the first of them is the one found.
  std::vector<std::pair<int, const OpeningLine*>> byId_;
  // Every position key's entries, one slice of epdEntries_ per key: the key's slot k holds
  // epdEntries_[epdBegin_[k], epdBegin_[k + 1]). Keys view the lines' own position keys, which the
  // index owns and never changes.
  std::unordered_map<std::string_view, std::uint32_t> epdSlots_;
  std::vector<std::uint32_t> epdBegin_;
  std::vector<EpdIndexEntry> epdEntries_;
  // Keys view the lines' own family names.
  std::unordered_map<std::string_view, const OpeningLine*> byFamilyRoot_;
  std::vector<const OpeningLine*> trieOrder_;
  std::vector<OrderedVariation> variations_;
};

// One pass over the lines, which must be in load order (ascending id). The index keeps the book's
// position keys with its lines.
BookIndex buildBookIndex(BookLines book);

struct TrieWalk {
  const MoveTrieNode* node;
  int depth;  // the number of moves followed
};

// Follows the moves while the trie has a child for them; stops at the first move it has not.
TrieWalk walkTrie(const MoveTrieNode& from, std::span<const std::string_view> moves);

// True when `a` is no longer than `b` and equals its first elements.
bool isPrefix(std::span<const std::string_view> a, std::span<const std::string_view> b);

// Fewer plies first, then the name in locale-aware order (by rank).
bool byPlyThenName(const OpeningLine* a, const OpeningLine* b);

}  // namespace vevuru::book
