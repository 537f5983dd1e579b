// Reads the opening book file (data/openings.db) into lines in load order, the way the page reads
// it: the same two statements, the same mapping of rows.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "book/opening_line.hpp"

namespace vevuru::test_support {

struct BookFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Every line in ascending id, with its position keys (each distinct key held once); `nameRank` is
// left 0 (see rankNames). Throws BookFileError when the file cannot be opened or read.
book::BookLines readBookFile(const std::filesystem::path& path);

}  // namespace vevuru::test_support
