/*
 * Reads the data set from five tab-separated files, a.tsv to e.tsv, in that fixed order into one
 * list of rows. Each file must open and start with the exact header line. Every later non-blank
 * line must have three columns and becomes a row carrying its file path and line number, which
 * later messages use. The first fault stops the read.
 */
#include "book_builder/data_set.hpp"

#include <fstream>

namespace vevuru::book_builder {

namespace {

// This order fixes the order of the rows. That order decides which of two duplicate lines is
// reported and how lines that tie in the sort are numbered.
constexpr const char* fileNames[] = {"a.tsv", "b.tsv", "c.tsv", "d.tsv", "e.tsv"};
constexpr std::string_view kHeader = "eco\tname\tpgn";

// There is no quoting. "a\tb" gives two columns, "a\tb\t" gives three with an empty last one, and
// a line with no tab gives one.
std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> columns;
  std::size_t start = 0;
  for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
    columns.push_back(line.substr(start, tab - start));
  }
  columns.push_back(line.substr(start));
  return columns;
}

}  // namespace

chess::Result<std::vector<DataSetRow>, BuildError> readDataSet(
    const std::filesystem::path& folder) {
  std::vector<DataSetRow> rows;
  for (const char* fileName : fileNames) {
    const std::filesystem::path path = folder / fileName;
    // Binary mode keeps any '\r', which readLine strips itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) return chess::fail(BuildError{path.string() + ": cannot be read"});
    std::string text;
    int lineNumber = 0;
    auto readLine = [&] {
      if (!std::getline(in, text)) return false;
      ++lineNumber;
      // Strips the carriage return of a CRLF line so that the header comparison and the last
      // column are not affected.
      if (!text.empty() && text.back() == '\r') text.pop_back();
      return true;
    };
    // An empty file fails here too: it would otherwise pass for a file that has no rows.
    if (!readLine() || text != kHeader) {
      return chess::fail(
          BuildError{path.string() + ":1: expected the header \"eco<TAB>name<TAB>pgn\""});
    }
    while (readLine()) {
      // Blank lines are skipped but still counted, so later line numbers still match the file.
      if (text.empty()) continue;
      const std::string where = path.string() + ":" + std::to_string(lineNumber);
      std::vector<std::string> columns = splitTabs(text);
      if (columns.size() != 3) {
        return chess::fail(
            BuildError{where + ": expected 3 tab-separated columns (eco, name, pgn), found " +
                       std::to_string(columns.size())});
      }
      rows.push_back({path.string(), lineNumber, std::move(columns[0]), std::move(columns[1]),
                      std::move(columns[2])});
    }
    // End of file also ends the loop, and bad() tells a real read failure apart from it.
    if (in.bad()) return chess::fail(BuildError{path.string() + ": cannot be read"});
  }
  return rows;
}

}  // namespace vevuru::book_builder
