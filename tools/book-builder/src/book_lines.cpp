/*
 * Turns data-set rows into numbered book lines. readLine checks each row's ECO code and name, then
 * replays its PGN so that every ply yields a SAN move, a UCI move and the EPD of the position
 * reached. buildLines reads rows in order and stops at the first fault, including a row whose
 * moves repeat an earlier row's. It then sorts by ECO code and name and numbers the lines from 1.
 * linkParents runs last because it resolves parents by name to those ids.
 */
#include "book_builder/book_lines.hpp"

#include <algorithm>
#include <map>

#include "chess/play.hpp"
#include "chess/replay.hpp"

namespace vevuru::book_builder {

namespace {

using chess::fail;

// Prefixes the problem with the row's where() text, so that each fault names the file and line it
// came from.
chess::Failure<BuildError> rowError(const DataSetRow& row, const std::string& problem) {
  return fail(BuildError{row.where() + ": " + problem});
}

// The size test runs first, so indexing [0] to [2] stays in range. "B12" passes, while "b12",
// "F00" and "B1" fail.
bool isEcoCode(const std::string& eco) {
  return eco.size() == 3 && eco[0] >= 'A' && eco[0] <= 'E' && eco[1] >= '0' && eco[1] <= '9' &&
         eco[2] >= '0' && eco[2] <= '9';
}

// Splits only on comma followed by space. "A, B, C" gives {"A", "B", "C"}, and "Paris, " gives
// {"Paris", ""}. An empty string gives one empty part, and "A,B" stays one part.
std::vector<std::string> splitParts(const std::string& variation) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t comma; (comma = variation.find(", ", start)) != std::string::npos;
       start = comma + 2) {
    parts.push_back(variation.substr(start, comma - start));
  }
  parts.push_back(variation.substr(start));
  return parts;
}

// Move numbers ("12." or "12...") carry no move.
bool isMoveNumber(const std::string& token) {
  // "12." and "12..." pass. "12" fails because digits is npos, "." fails because digits is 0, and
  // "1e4" fails because a non-dot follows the digits.
  const std::size_t digits = token.find_first_not_of("0123456789");
  return digits != 0 && digits != std::string::npos &&
         token.find_first_not_of('.', digits) == std::string::npos;
}

// Names the row, splits its name and plays its moves.
chess::Result<BookLine, BuildError> readLine(const DataSetRow& row) {
  // The line is filled field by field, and any fault returns at once, so a partly filled line
  // never leaves this function.
  BookLine line{};
  if (!isEcoCode(row.eco)) {
    return rowError(row, "ECO code \"" + row.eco + "\" is not a letter A-E followed by two digits");
  }
  line.eco = row.eco;
  line.name = row.name;

  // With no colon, substr(0, npos) takes the whole name as the family and the variation stays
  // unset.
  const std::size_t colon = row.name.find(':');
  line.family = row.name.substr(0, colon);
  if (line.family.empty()) return rowError(row, "name \"" + row.name + "\" has no family name");
  if (colon != std::string::npos) {
    // A colon must be followed by a space, so "Fam:X" is refused, and so is a colon at the very
    // end, which compares against fewer than two characters.
    if (row.name.compare(colon, 2, ": ") != 0) {
      return rowError(row, "name \"" + row.name +
                               "\": the family must be followed by \": \" and the variation");
    }
    line.variation = row.name.substr(colon + 2);
    if (line.variation->find(':') != std::string::npos) {
      return rowError(row, "name \"" + row.name + "\": a variation cannot contain \":\"");
    }
    for (const std::string& part : splitParts(*line.variation)) {
      if (part.empty())
        return rowError(row, "name \"" + row.name + "\" has an empty variation name");
    }
  }
  // "Fam" and "Fam: A" are main lines, and "Fam: A, B" is not.
  line.isMainLine = !line.variation || line.variation->find(',') == std::string::npos;

  chess::Position position;
  std::size_t start = 0;
  // Tokens are separated by spaces only, and runs of spaces are skipped. The pgn column holds no
  // tabs because the row was split on tabs.
  while ((start = row.pgn.find_first_not_of(' ', start)) != std::string::npos) {
    std::size_t end = row.pgn.find(' ', start);
    if (end == std::string::npos) end = row.pgn.size();
    const std::string token = row.pgn.substr(start, end - start);
    start = end;
    if (isMoveNumber(token)) continue;
    auto played = chess::playSan(position, token, chess::SanMode::Lenient);
    if (!played) {
      // The reported number counts only moves already played, plus one, so move-number tokens do
      // not count: "1. Nh3 d5 2. Nh3" fails at move 3.
      return rowError(row, "move " + std::to_string(line.san.size() + 1) + " \"" + token +
                               "\" cannot be played: " + played.error().reason);
    }
    // The position advances only after a move plays, and each ply appends one entry to san, uci
    // and epd, so the three lists stay the same length.
    position = played->after;
    line.san.push_back(std::move(played->san));
    line.uci.push_back(std::move(played->uci));
    line.epd.push_back(chess::toEpd(position.fen()));
  }
  if (line.san.empty()) return rowError(row, "the line has no moves");
  // An odd ply count means White moved last. For example "1. e4" has 1 ply and gives 'b'.
  line.sideToMove = line.san.size() % 2 == 1 ? 'b' : 'w';
  return line;
}

// The nearest named ancestor: the longest shorter variation path that names a row, else the bare
// family; the row with the largest id among those bearing that name.
void linkParents(std::vector<BookLine>& lines) {
  // This is filled after sorting and numbering, so a later write for a shared name overwrites an
  // earlier one and each name maps to its largest id.
  std::map<std::string, int> lastIdByName;
  for (const BookLine& line : lines) lastIdByName[line.name] = line.id;
  for (BookLine& line : lines) {
    // Family-level rows, which have no variation, get no parent here.
    if (!line.variation) continue;
    const std::vector<std::string> parts = splitParts(*line.variation);
    std::vector<std::string> candidates;
    std::string path;
    // The last part is left out, so a line is never offered as its own name. "Fam: A, B, C" yields
    // "Fam: A" and "Fam: A, B", which are reversed to try the longest first, and "Fam" is added
    // last.
    for (std::size_t k = 0; k + 1 < parts.size(); ++k) {
      path += (k ? ", " : "") + parts[k];
      candidates.push_back(line.family + ": " + path);
    }
    std::reverse(candidates.begin(), candidates.end());
    candidates.push_back(line.family);
    for (const std::string& candidate : candidates) {
      if (const auto found = lastIdByName.find(candidate); found != lastIdByName.end()) {
        line.parentId = found->second;
        break;
      }
    }
  }
}

}  // namespace

// An empty list gives "". The joined UCI text is also the key used to catch duplicate lines.
std::string joinMoves(const std::vector<std::string>& moves) {
  std::string text;
  for (const std::string& move : moves) text += (text.empty() ? "" : " ") + move;
  return text;
}

chess::Result<std::vector<BookLine>, BuildError> buildLines(const std::vector<DataSetRow>& rows) {
  // Rows are read in data-set order, so that the first fault of the data set is the one reported.
  std::vector<BookLine> lines;
  lines.reserve(rows.size());
  // The stored value is lines.size() at insertion. Because every accepted row is appended and a
  // fault returns at once, that index is also the earlier row's index in rows.
  std::map<std::string, std::size_t> rowByMoves;
  for (const DataSetRow& row : rows) {
    auto line = readLine(row);
    if (!line) return fail(std::move(line).error());
    const auto [seen, isNew] = rowByMoves.emplace(joinMoves(line->uci), lines.size());
    if (!isNew) {
      const DataSetRow& first = rows[seen->second];
      return rowError(row, "the same moves as " + first.where() + " (\"" + first.name +
                               "\"); no two lines may share their moves");
    }
    lines.push_back(std::move(line).value());
  }

  // std::string compares bytes as unsigned, so UTF-8 names sort in code-point order.
  std::stable_sort(lines.begin(), lines.end(), [](const BookLine& a, const BookLine& b) {
    if (a.eco != b.eco) return a.eco < b.eco;
    return a.name < b.name;
  });
  // Ids run from 1 in sorted order, so the data-set order, the sort and the ECO codes decide which
  // id each line gets.
  for (std::size_t i = 0; i < lines.size(); ++i) lines[i].id = static_cast<int>(i) + 1;
  linkParents(lines);
  return lines;
}

}  // namespace vevuru::book_builder
