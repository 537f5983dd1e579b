// The book calls' requests and answers in the compact layout (layout.hpp), their words as
// "wasm_layout/words.hpp" places them. Lines cross as their index in load order, which the page
// maps straight to its own records.
//
// A position key of the book crosses once however many lines reach its position, and each kind of
// text comes together, so that the page can hand over each kind as one text. Only what the engine
// cannot derive crosses for a classification: the page names the last book move and the completed
// line itself, from its own histories and records.
#pragma once

#include <string>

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

// The book's number, its family roots and its variation order.
const char* loadedBookAnswer(int bookNumber, const book::BookIndex& book);

const char* bookStateAnswer(const book::BookState& state, const book::BookIndex& book);

}  // namespace vevuru::wasm
