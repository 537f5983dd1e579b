// Turning data-set rows into the book's lines: every move played and checked by the chess
// engine, names split into family and variation, ids given in book order, parents linked.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "book_builder/build_error.hpp"
#include "book_builder/data_set.hpp"
#include "chess/result.hpp"

namespace vevuru::book_builder {

struct BookLine {
  int id;
  std::string eco;
  std::string family;
  std::string name;
  std::optional<std::string> variation;
  std::vector<std::string> san;
  std::vector<std::string> uci;
  std::vector<std::string> epd;  // the position key after each ply
  std::optional<int> parentId;
  bool isMainLine;
  char sideToMove;  // 'w' or 'b', after the last ply
};

// Moves as the book's move columns hold them: separated by single blanks.
std::string joinMoves(const std::vector<std::string>& moves);

// Lines in id order: ids 1, 2, ... ascend with the ECO code, then the name in code-point order;
// rows with equal ECO code and name keep their data-set order.
chess::Result<std::vector<BookLine>, BuildError> buildLines(const std::vector<DataSetRow>& rows);

}  // namespace vevuru::book_builder
