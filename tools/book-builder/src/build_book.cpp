/*
 * Builds the book in three stages: reading the data set, turning its rows into lines, and writing
 * the book file. Each stage's error is passed on unchanged, and no later stage runs after a
 * failure. On success it reports the number of lines and the number of positions, which is the sum
 * of plies over all lines, one per move played.
 */
#include "book_builder/build_book.hpp"

#include "book_builder/book_file.hpp"
#include "book_builder/book_lines.hpp"
#include "book_builder/data_set.hpp"

namespace vevuru::book_builder {

chess::Result<BookSummary, BuildError> buildBook(const std::filesystem::path& dataSetFolder,
                                                 const std::filesystem::path& bookFile,
                                                 const std::string& importedAt) {
  auto rows = readDataSet(dataSetFolder);
  if (!rows) return chess::fail(std::move(rows).error());
  auto lines = buildLines(*rows);
  if (!lines) return chess::fail(std::move(lines).error());
  // writeBookFile reports failure by returning an error and success by returning nothing.
  if (auto error = writeBookFile(*lines, importedAt, bookFile))
    return chess::fail(std::move(*error));
  BookSummary summary{lines->size(), 0};
  // For example, lines of 1 and 5 plies give 6 positions.
  for (const BookLine& line : *lines) summary.positions += line.san.size();
  return summary;
}

}  // namespace vevuru::book_builder
