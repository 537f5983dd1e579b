// Writing the book's SQLite file. The file is written aside and renamed into place, so a failed
// build leaves no partial file where the old one was.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "book_builder/book_lines.hpp"
#include "book_builder/build_error.hpp"

namespace vevuru::book_builder {

// importedAt: the build time for the meta table, ISO 8601 UTC with milliseconds.
std::optional<BuildError> writeBookFile(const std::vector<BookLine>& lines,
                                        const std::string& importedAt,
                                        const std::filesystem::path& file);

}  // namespace vevuru::book_builder
