// book-builder <data-set folder> <book file>: builds the opening book from the data set.
// Reads SOURCE_DATE_EPOCH for the build time it records. Exits 1 with one line naming the file,
// line and fault when the data set cannot be built into a book.
#include <cstdio>
#include <cstdlib>

#include "book_builder/build_book.hpp"
#include "book_builder/imported_at.hpp"

int main(int argc, char** argv) {
  using namespace vevuru::book_builder;
  if (argc != 3) {
    std::fprintf(stderr, "usage: book-builder <data-set folder> <book file>\n");
    return 2;
  }
  auto importedAt = importedAtFrom(std::getenv("SOURCE_DATE_EPOCH"));
  if (!importedAt) {
    std::fprintf(stderr, "book-builder: %s\n", importedAt.error().message.c_str());
    return 1;
  }
  const auto summary = buildBook(argv[1], argv[2], *importedAt);
  if (!summary) {
    std::fprintf(stderr, "book-builder: %s\n", summary.error().message.c_str());
    return 1;
  }
  std::printf("book-builder: wrote %s (%zu lines, %zu positions, imported at %s)\n", argv[2],
              summary->lines, summary->positions, importedAt->c_str());
  return 0;
}
