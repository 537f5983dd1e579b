// Why the book could not be built: one line that names the file, the line and what is wrong.
#pragma once

#include <string>

namespace vevuru::book_builder {

struct BuildError {
  std::string message;
};

}  // namespace vevuru::book_builder
