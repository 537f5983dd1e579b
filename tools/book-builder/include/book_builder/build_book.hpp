// The whole build of the opening book: data set in, SQLite file out.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "book_builder/build_error.hpp"
#include "chess/result.hpp"

namespace vevuru::book_builder {

struct BookSummary {
  std::size_t lines;
  std::size_t positions;
};

chess::Result<BookSummary, BuildError> buildBook(const std::filesystem::path& dataSetFolder,
                                                 const std::filesystem::path& bookFile,
                                                 const std::string& importedAt);

}  // namespace vevuru::book_builder
