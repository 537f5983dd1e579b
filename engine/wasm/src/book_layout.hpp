// The book calls' requests and answers in the compact layout (layout.hpp). Lines cross as their
// index in load order, which the page maps straight to its own records.
//
// The book: the line count n and the number of distinct position keys, then seven columns of n
// words (id, name rank, ply count, flags, and the number of UCI moves, SAN moves and position
// keys), then each line's position keys as places in the list of distinct keys, line after line.
// The texts: the distinct position keys, each line's family, name and variation (when flagged),
// then every line's UCI moves, then every line's SAN moves. A key crosses once however many lines
// reach its position, and each kind of text comes together, so that the page can hand over each
// kind as one text.
//
// A classification: flags (which ids are selected, whether a position key follows), the opening
// id, the variation id and the number of UCI moves; then the moves and the position key. Only what
// the engine cannot derive crosses: the page names the last book move and the completed line
// itself, from its own histories and records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "book/book_index.hpp"
#include "book/classifier.hpp"
#include "book/opening_line.hpp"
#include "chess/result.hpp"
#include "layout.hpp"

namespace vevuru::wasm {

// The lines in load order with their position keys; a message that says what is malformed
// otherwise. The lines view the request's texts where they stand, so the request must live as long
// as they do (BookLines::texts may keep it).
chess::Result<book::BookLines, std::string> readBookLines(LayoutReader& request);

// Reads into `input`, whose storage it reuses, and whose position key views the request; false
// when the request is malformed.
bool readClassificationInput(LayoutReader& request, book::ClassificationInput& input);

// The book's number, the number of family roots and their indices, then the indices of the lines
// with a variation in the index's variation order, which the available variations of every book
// state are runs of.
const char* loadedBookAnswer(int bookNumber, const book::BookIndex& book);

// Words only: flags, the current classification, active opening, active variation, last book
// opening and last book variation (indices, -1 for none), the off-book ply (0 for none), the last
// book ply (0 for none), the numbers of variation runs and next book moves, each run's first and
// past-the-last place in the variation order, then each next move's representative index, the
// index of the line whose SAN names it (-1 for its UCI) and its line count: the move is those
// lines' move after the played ones.
const char* bookStateAnswer(const book::BookState& state, const book::BookIndex& book);

// Flags of a classification request and of a book state answer.
inline constexpr std::int32_t kOpeningSelected = 1;
inline constexpr std::int32_t kVariationSelected = 2;
inline constexpr std::int32_t kHasPositionKey = 4;
inline constexpr std::int32_t kLocked = 1;
inline constexpr std::int32_t kOffBook = 2;
inline constexpr std::int32_t kCompleted = 4;

}  // namespace vevuru::wasm
