// Reading the opening data set: the TSV files a.tsv ... e.tsv with the columns eco, name, pgn.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "book_builder/build_error.hpp"
#include "chess/result.hpp"

namespace vevuru::book_builder {

struct DataSetRow {
  std::string file;  // the file's path, e.g. "third_party/chess-openings/c.tsv"
  int line;          // 1-based line number in that file
  std::string eco;
  std::string name;
  std::string pgn;

  // "<file>:123", the place error messages point at.
  std::string where() const { return file + ":" + std::to_string(line); }
};

// All rows, file after file in the order a ... e, each file in line order.
chess::Result<std::vector<DataSetRow>, BuildError> readDataSet(const std::filesystem::path& folder);

}  // namespace vevuru::book_builder
