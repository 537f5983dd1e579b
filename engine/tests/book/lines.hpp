// Lines for the book tests: the real book, read once, and small hand-made lines.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "book/book_index.hpp"
#include "book/classifier.hpp"
#include "book/opening_line.hpp"

namespace vevuru::book::testing {

// data/openings.db with its names ranked, indexed once for the whole test run.
const BookIndex& realBook();

// An index of hand-made lines.
BookIndex fixtureBook(std::vector<OpeningLine> lines);

// A hand-made line; the SAN, UCI and position keys are the given moves themselves.
OpeningLine fixtureLine(int id, std::string family, std::optional<std::string> variation,
                        std::vector<std::string> moves);

// The state's available variations, their runs read as lines of the book.
std::vector<const OpeningLine*> availableLines(const BookState& state, const BookIndex& book);

}  // namespace vevuru::book::testing
