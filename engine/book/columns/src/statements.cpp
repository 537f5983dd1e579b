/*
 * Generates the openings table's SQL from the single column list kOpeningsColumns, so create,
 * insert and select share one column order. joined walks the list once per statement part and
 * skips columns that are not read only for the select.
 */
#include "book_columns/statements.hpp"

namespace vevuru::book_columns {
namespace {

// The columns' `part`s joined by `separator`, read columns only when `readOnly`.
template <class Part>
std::string joined(std::string_view separator, bool readOnly, Part part) {
  std::string text;
  for (const Column& column : kOpeningsColumns) {
    if (readOnly && !column.read) continue;
    // The separator goes only between parts, with no leading or trailing one. An empty selection
    // yields an empty string.
    if (!text.empty()) text += separator;
    text += part(column);
  }
  return text;
}

std::string nameOf(const Column& column) { return std::string(column.name); }

}  // namespace

std::string createOpeningsTable() {
  return "CREATE TABLE openings (\n" +
         joined(",\n", false,
                [](const Column& column) {
                  return "  " + nameOf(column) + " " + std::string(column.declaration);
                }) +
         "\n);\n";
}

std::string insertOpening() {
  // Names and parameters come from the same walk, so the n-th name pairs with the n-th parameter,
  // e.g. eco with :eco.
  return "INSERT INTO openings (" + joined(", ", false, nameOf) + ") VALUES (" +
         joined(", ", false, [](const Column& column) { return ":" + nameOf(column); }) + ")";
}

std::string selectOpenings() { return "SELECT " + joined(", ", true, nameOf) + " FROM openings"; }

}  // namespace vevuru::book_columns
