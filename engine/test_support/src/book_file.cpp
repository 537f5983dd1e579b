/*
 * Opens the book file read-only through SQLite and reads it in two passes. The first pass gathers
 * the position rows per opening id into a list of keys indexed by ply. The second turns each
 * opening row into a line that takes over its id's keys. Every text a line views is first copied
 * into the book's text store, so the views outlive the statement rows they came from. Position
 * keys are also deduplicated through a set of views into that store. The connection and both
 * statements are owned by unique_ptrs with closing deleters, so a thrown BookFileError still
 * releases them.
 */
#include "test_support/book_file.hpp"

#include <sqlite3.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "book_columns/statements.hpp"

namespace vevuru::test_support {

using book::OpeningLine;
namespace {

// Lets Database close the connection on every exit from readBookFile, including the throws.
struct DatabaseCloser {
  void operator()(sqlite3* database) const { sqlite3_close(database); }
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Appends SQLite's latest message for this connection to the given context, so a failing prepare
// or step says why.
[[noreturn]] void failWith(sqlite3* database, const std::string& what) {
  throw BookFileError(what + ": " + sqlite3_errmsg(database));
}

// Compiles one statement or throws; the length -1 makes SQLite read sql up to its terminating NUL.
Statement prepare(sqlite3* database, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(database, sql, -1, &statement, nullptr) != SQLITE_OK) {
    failWith(database, std::string("cannot prepare \"") + sql + "\"");
  }
  return Statement(statement);
}

// Calls `onRow` for every row; the statement is released by its owner whatever happens.
template <class OnRow>
void forEachRow(sqlite3* database, const Statement& statement, OnRow onRow) {
  // Steps until SQLITE_DONE; any result other than a row throws, and a throw from onRow also
  // leaves the loop.
  for (;;) {
    int step = sqlite3_step(statement.get());
    if (step == SQLITE_DONE) return;
    if (step != SQLITE_ROW) failWith(database, "cannot read the book");
    onRow(statement.get());
  }
}

// The row's text, valid until the row steps on; every caller keeps it in the book's store at once.
std::string_view textColumn(sqlite3_stmt* row, int column) {
  // A NULL column gives a null pointer, read here as an empty view; the byte count is taken after
  // the text call, so it measures that UTF-8 text.
  const unsigned char* text = sqlite3_column_text(row, column);
  return text ? std::string_view(reinterpret_cast<const char*>(text),
                                 static_cast<std::size_t>(sqlite3_column_bytes(row, column)))
              : std::string_view();
}

// The six ASCII whitespace characters; any other byte, non-ASCII included, belongs to a move.
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The moves of a move column: the pieces between runs of whitespace.
std::vector<std::string_view> splitMoves(std::string_view text) {
  // The moves view text itself, so text must outlive them; callers pass text already kept in the
  // store.
  std::vector<std::string_view> moves;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && isBlank(text[at])) ++at;
    std::size_t end = at;
    while (end < text.size() && !isBlank(text[end])) ++end;
    // Leading, trailing and repeated whitespace give no empty moves, and empty or all-blank text
    // gives none; for example " e4  c5 " gives e4 and c5.
    if (end > at) moves.push_back(text.substr(at, end - at));
    at = end;
  }
  return moves;
}

}  // namespace

book::BookLines readBookFile(const std::filesystem::path& path) {
  sqlite3* opened = nullptr;
  // With SQLITE_OPEN_READONLY a missing file fails to open instead of being created.
  int status = sqlite3_open_v2(path.c_str(), &opened, SQLITE_OPEN_READONLY, nullptr);
  // Owned before the status check, because SQLite can hand back a handle even when opening fails,
  // and that handle still has to be closed.
  Database database(opened);
  if (status != SQLITE_OK) {
    // A handle, when there is one, carries the detailed message; without one only the status
    // code's text is available.
    throw BookFileError("cannot open " + path.string() + ": " +
                        (opened ? sqlite3_errmsg(opened) : sqlite3_errstr(status)));
  }

  book::BookLines book;
  // Each key's one copy among the book's texts.
  std::unordered_set<std::string_view> keptKeys;
  // The keys of each opening id, at index ply - 1; keptKeys finds a key by its text, so every line
  // that reaches a position views the same stored bytes.
  std::unordered_map<int, std::vector<std::string_view>> keysById;
  {
    // Scoped so this statement is finalized before the openings are read.
    Statement positions =
        prepare(database.get(),
                "SELECT opening_id, ply, epd FROM opening_positions ORDER BY opening_id, ply");
    forEachRow(database.get(), positions, [&](sqlite3_stmt* row) {
      int ply = sqlite3_column_int(row, 1);
      // Plies count from 1; a lower ply would index before the start of the list.
      if (ply < 1) throw BookFileError("position row with ply " + std::to_string(ply));
      std::vector<std::string_view>& keys = keysById[sqlite3_column_int(row, 0)];
      // Grows the list to the highest ply seen so far; a ply with no row stays an empty view.
      if (keys.size() < static_cast<std::size_t>(ply)) keys.resize(ply);
      const std::string_view key = textColumn(row, 2);
      auto kept = keptKeys.find(key);
      // Only a key not seen before is copied; the set holds the store's copy, not the row's text,
      // which changes at the next step.
      if (kept == keptKeys.end()) kept = keptKeys.insert(book.texts.keep(key)).first;
      // A second row for the same id and ply overwrites the first.
      keys[ply - 1] = *kept;
    });
  }

  std::vector<OpeningLine>& lines = book.lines;
  Statement openings = prepare(database.get(), book_columns::selectOpenings().c_str());
  // The engine keeps these columns; the others are the page's concern.
  constexpr int kId = book_columns::selectedIndex("id");
  constexpr int kFamily = book_columns::selectedIndex("family");
  constexpr int kName = book_columns::selectedIndex("name");
  constexpr int kVariation = book_columns::selectedIndex("variation");
  constexpr int kSanMoves = book_columns::selectedIndex("san_moves");
  constexpr int kUciMoves = book_columns::selectedIndex("uci_moves");
  constexpr int kPlyCount = book_columns::selectedIndex("ply_count");
  constexpr int kIsMainLine = book_columns::selectedIndex("is_main_line");
  // The column indices are resolved at compile time from the shared statement, and this assertion
  // rejects a build in which any of them is negative.
  static_assert(kId >= 0 && kFamily >= 0 && kName >= 0 && kVariation >= 0 && kSanMoves >= 0 &&
                kUciMoves >= 0 && kPlyCount >= 0 && kIsMainLine >= 0);
  // Lines are appended in the statement's row order.
  forEachRow(database.get(), openings, [&](sqlite3_stmt* row) {
    OpeningLine& line = lines.emplace_back();
    line.id = sqlite3_column_int(row, kId);
    line.family = book.texts.keep(textColumn(row, kFamily));
    line.name = book.texts.keep(textColumn(row, kName));
    // A NULL variation leaves the optional empty; an empty text would still be kept as a
    // variation.
    if (sqlite3_column_type(row, kVariation) != SQLITE_NULL) {
      line.variation = book.texts.keep(textColumn(row, kVariation));
    }
    // The whole move text is kept once, and each move is a view into that copy.
    line.san = splitMoves(book.texts.keep(textColumn(row, kSanMoves)));
    line.uci = splitMoves(book.texts.keep(textColumn(row, kUciMoves)));
    line.plyCount = sqlite3_column_int(row, kPlyCount);
    line.isMainLine = sqlite3_column_int(row, kIsMainLine) != 0;
    // A line with no position rows keeps an empty epdPerPly.
    if (auto keys = keysById.find(line.id); keys != keysById.end()) {
      line.epdPerPly = std::move(keys->second);
    }
  });
  return book;
}

}  // namespace vevuru::test_support
