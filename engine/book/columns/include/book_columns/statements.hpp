// The statements on the book's `openings` table, made from its one column list.
#pragma once

#include <string>
#include <string_view>

#include "book_columns/openings_columns.hpp"

namespace vevuru::book_columns {

// CREATE TABLE openings (...), one column a line.
std::string createOpeningsTable();

// INSERT INTO openings (...) VALUES (...), each value a parameter named after its column (":eco").
std::string insertOpening();

// SELECT <the read columns> FROM openings, the statement the page reads the lines with.
std::string selectOpenings();

// The place of a read column in the rows of selectOpenings(); -1 for any other name.
constexpr int selectedIndex(std::string_view name) {
  int index = 0;
  for (const Column& column : kOpeningsColumns) {
    if (!column.read) continue;
    if (column.name == name) return index;
    ++index;
  }
  return -1;
}

}  // namespace vevuru::book_columns
