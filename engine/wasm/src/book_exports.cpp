// Book calls of the page: the lines are loaded once, then each classification is one call that
// names lines by their index in load order, and its variations by their places in the book's
// variation order, which the load answers. Both cross in the compact layout
// (book_layout.hpp).
#include <emscripten/emscripten.h>

#include <optional>
#include <utility>
#include <vector>

#include "book/book_index.hpp"
#include "book/classifier.hpp"
#include "book_layout.hpp"
#include "layout.hpp"

using namespace vevuru;
using vevuru::wasm::layoutFailure;
using vevuru::wasm::LayoutReader;

namespace {

// The loaded book and its number; a new load replaces both.
std::optional<book::BookIndex> loadedBook;
int loadedBookNumber = 0;
// The classification being read, kept so that each reuses the storage of the one before.
book::ClassificationInput classification;

bool isLoaded(int bookNumber) { return loadedBook && bookNumber == loadedBookNumber; }

const char* staleBook() {
  return layoutFailure("StaleBook", "That book is not the one loaded in the engine");
}

}  // namespace

extern "C" {

// `lines`: the book's layout, `length` bytes at the start of a block from malloc, which the call
// takes: the loaded book keeps it, since its lines view the texts in it, and a refused book frees
// it at once. Answers the book's number for later calls, the family root lines and the variation
// order.
EMSCRIPTEN_KEEPALIVE const char* vevuru_load_book(void* lines, std::size_t length) {
  book::TextStore::Block block(lines);
  std::optional<LayoutReader> request = LayoutReader::open(lines, length);
  if (!request) return layoutFailure("TypeError", "The book is shorter than its own columns");
  auto read = wasm::readBookLines(*request);
  if (!read) return layoutFailure("TypeError", read.error());
  read->texts.adopt(std::move(block));
  loadedBook = book::buildBookIndex(std::move(read).value());
  loadedBookNumber += 1;
  return wasm::loadedBookAnswer(loadedBookNumber, *loadedBook);
}

// `input`: a classification's layout, `length` bytes. Answers the BookState.
EMSCRIPTEN_KEEPALIVE const char* vevuru_classify(int bookNumber, const void* input,
                                                 std::size_t length) {
  if (!isLoaded(bookNumber)) return staleBook();
  std::optional<LayoutReader> request = LayoutReader::open(input, length);
  if (!request || !wasm::readClassificationInput(*request, classification)) {
    return layoutFailure("TypeError",
                         "A classification needs three histories and two ids or nulls");
  }
  return wasm::bookStateAnswer(book::classifyPosition(classification, *loadedBook), *loadedBook);
}

}  // extern "C"
