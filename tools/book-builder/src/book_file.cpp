/*
 * Writes the opening book as a fresh SQLite file beside the target and renames it over the target
 * only once every step has succeeded. writeTables creates the schema and fills openings,
 * opening_positions and meta in one transaction through prepared statements, then builds the
 * indexes and commits. Any failed step returns false down the chain, and the side file and its
 * journal are deleted.
 */
#include "book_builder/book_file.hpp"

#include <sqlite3.h>
#include <unistd.h>

#include <memory>
#include <string_view>
#include <system_error>

#include "book_columns/statements.hpp"

namespace vevuru::book_builder {

namespace {

constexpr const char* kPragmas = R"sql(
PRAGMA page_size = 4096;
PRAGMA journal_mode = DELETE;
)sql";

constexpr const char* kOtherTables = R"sql(
CREATE TABLE opening_positions (
  opening_id INTEGER NOT NULL REFERENCES openings(id) ON DELETE CASCADE,
  ply INTEGER NOT NULL,
  san TEXT NOT NULL,
  uci TEXT NOT NULL,
  epd TEXT NOT NULL,
  PRIMARY KEY (opening_id, ply)
);
CREATE TABLE meta (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
)sql";

// These run after all rows are in, inside the same transaction, so each index is built once over
// the finished tables rather than updated on every insert.
constexpr const char* kIndexes = R"sql(
CREATE INDEX idx_openings_eco ON openings(eco);
CREATE INDEX idx_openings_family ON openings(family);
CREATE INDEX idx_openings_name ON openings(name);
CREATE INDEX idx_openings_uci ON openings(uci_moves);
CREATE INDEX idx_openings_epd ON openings(epd_final);
CREATE INDEX idx_positions_epd ON opening_positions(epd);
)sql";

constexpr const char* kLineSource = "lichess-chess-openings";

struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

class Writer {
 public:
  explicit Writer(sqlite3* db) : db_(db) {}

  bool run(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  }

  Statement prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    // A failed prepare leaves the pointer null. insert and writeOpeningRow then return false, so
    // the error surfaces on first use, with sqlite3_errmsg still describing it.
    sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
    return Statement(statement);
  }

  // Binds the values in order (text, integer or NULL) and runs the statement once.
  template <class... Values>
  bool insert(sqlite3_stmt* statement, const Values&... values) {
    if (statement == nullptr) return false;
    sqlite3_reset(statement);
    int index = 0;
    // Reset lets one statement run once per row. Every parameter is rebound from index 1, so no
    // earlier row's values remain. For example, insert(meta, "lineCount", lineCount) binds ?1 and
    // ?2, and the fold stops at the first bind that fails.
    bool bound = (bind(statement, ++index, values) && ...);
    return bound && sqlite3_step(statement) == SQLITE_DONE;
  }

  // Binds the value to the parameter named after the column (":eco"); false when there is none.
  template <class Value>
  static bool bindColumn(sqlite3_stmt* statement, std::string_view column, const Value& value) {
    const std::string parameter = ":" + std::string(column);
    // Index 0 means the statement has no such parameter. A column missing from the generated
    // insert therefore fails the row instead of being skipped silently.
    const int index = sqlite3_bind_parameter_index(statement, parameter.c_str());
    return index > 0 && bind(statement, index, value);
  }

  static bool step(sqlite3_stmt* statement) { return sqlite3_step(statement) == SQLITE_DONE; }

  std::string error() const { return sqlite3_errmsg(db_); }

 private:
  static bool bind(sqlite3_stmt* statement, int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text. This is needed because callers pass
    // temporaries, such as joinMoves results, that are gone before the step.
    return sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                             SQLITE_TRANSIENT) == SQLITE_OK;
  }
  static bool bind(sqlite3_stmt* statement, int index, const char* text) {
    // SQLITE_STATIC keeps only the pointer, so this overload suits text that outlives the step, as
    // the literals and kLineSource passed here do.
    return sqlite3_bind_text(statement, index, text, -1, SQLITE_STATIC) == SQLITE_OK;
  }
  static bool bind(sqlite3_stmt* statement, int index, long long number) {
    return sqlite3_bind_int64(statement, index, number) == SQLITE_OK;
  }
  static bool bind(sqlite3_stmt* statement, int index, const std::optional<std::string>& text) {
    return text ? bind(statement, index, *text) : sqlite3_bind_null(statement, index) == SQLITE_OK;
  }
  static bool bind(sqlite3_stmt* statement, int index, const std::optional<int>& number) {
    return number ? bind(statement, index, static_cast<long long>(*number))
                  : sqlite3_bind_null(statement, index) == SQLITE_OK;
  }

  sqlite3* db_;
};

// One row of `openings`, every column bound by name.
bool writeOpeningRow(sqlite3_stmt* statement, const BookLine& line) {
  if (statement == nullptr) return false;
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  // epd.back() requires every line to have at least one ply. is_main_line stores the bool as 0 or
  // 1, and lineCount in meta is stored as text.
  return Writer::bindColumn(statement, "id", static_cast<long long>(line.id)) &&
         Writer::bindColumn(statement, "eco", line.eco) &&
         Writer::bindColumn(statement, "family", line.family) &&
         Writer::bindColumn(statement, "name", line.name) &&
         Writer::bindColumn(statement, "variation", line.variation) &&
         Writer::bindColumn(statement, "aliases", "[]") &&
         Writer::bindColumn(statement, "san_moves", joinMoves(line.san)) &&
         Writer::bindColumn(statement, "uci_moves", joinMoves(line.uci)) &&
         Writer::bindColumn(statement, "epd_final", line.epd.back()) &&
         Writer::bindColumn(statement, "parent_id", line.parentId) &&
         Writer::bindColumn(statement, "source", kLineSource) &&
         Writer::bindColumn(statement, "ply_count", static_cast<long long>(line.san.size())) &&
         Writer::bindColumn(statement, "side_to_move", std::string(1, line.sideToMove)) &&
         Writer::bindColumn(statement, "is_main_line", static_cast<long long>(line.isMainLine)) &&
         Writer::step(statement);
}

bool writeTables(Writer& writer, const std::vector<BookLine>& lines,
                 const std::string& importedAt) {
  const std::string schema = kPragmas + book_columns::createOpeningsTable() + kOtherTables;
  // If a later step returns false, the transaction is left open. Closing the handle in
  // writeBookFile rolls it back, and the side file is then deleted.
  if (!writer.run(schema.c_str()) || !writer.run("BEGIN")) return false;
  const Statement opening = writer.prepare(book_columns::insertOpening().c_str());
  const Statement position = writer.prepare(
      "INSERT INTO opening_positions (opening_id, ply, san, uci, epd) VALUES (?, ?, ?, ?, ?)");
  const Statement meta = writer.prepare("INSERT INTO meta (key, value) VALUES (?, ?)");
  for (const BookLine& line : lines) {
    const auto plies = static_cast<long long>(line.san.size());
    if (!writeOpeningRow(opening.get(), line)) return false;
    // Plies are numbered from 1 while the move vectors are 0-based: a three-ply line writes plies
    // 1 to 3 from san[0] to san[2].
    for (long long ply = 1; ply <= plies; ++ply) {
      const auto k = static_cast<std::size_t>(ply - 1);
      if (!writer.insert(position.get(), static_cast<long long>(line.id), ply, line.san[k],
                         line.uci[k], line.epd[k])) {
        return false;
      }
    }
  }
  const std::string lineCount = std::to_string(lines.size());
  return writer.insert(meta.get(), "source", "lichess-org/chess-openings") &&
         writer.insert(meta.get(), "license", "CC0-1.0") &&
         writer.insert(meta.get(), "importedAt", importedAt) &&
         writer.insert(meta.get(), "lineCount", lineCount) && writer.run(kIndexes) &&
         writer.run("COMMIT");
}

void removeQuietly(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

}  // namespace

std::optional<BuildError> writeBookFile(const std::vector<BookLine>& lines,
                                        const std::string& importedAt,
                                        const std::filesystem::path& file) {
  std::error_code error;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
  if (error)
    return BuildError{file.parent_path().string() + ": cannot be created: " + error.message()};

  // Several build folders may build the book at the same time; each writes a file of its own.
  std::filesystem::path aside = file;
  // For example, out/openings.db becomes out/openings.db.tmp-4242 for process 4242, with its
  // journal at out/openings.db.tmp-4242-journal.
  aside += ".tmp-" + std::to_string(getpid());
  std::filesystem::path journal = aside;
  journal += "-journal";
  // A leftover file of that name would be opened as an existing database, and CREATE TABLE would
  // then fail, so it is cleared first.
  removeQuietly(aside);

  std::optional<BuildError> failure;
  {
    sqlite3* handle = nullptr;
    const int opened = sqlite3_open_v2(aside.c_str(), &handle,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite may hand back a handle even when opening fails, so owning it closes it on every path.
    // The enclosing block also ends the close before the rename, after writeTables has finalized
    // its statements.
    const Database db(handle);
    Writer writer(db.get());
    if (opened != SQLITE_OK || !writeTables(writer, lines, importedAt)) {
      // A null handle has no error message to read, hence the fixed text.
      failure = BuildError{aside.string() + ": " + (db ? writer.error() : "cannot be opened")};
    }
  }
  if (!failure) {
    // Within one directory the rename replaces an existing book in a single step, so a reader sees
    // either the old file or the new one.
    std::filesystem::rename(aside, file, error);
    if (error) failure = BuildError{file.string() + ": cannot be written: " + error.message()};
  }
  if (failure) {
    removeQuietly(aside);
    removeQuietly(journal);
  }
  return failure;
}

}  // namespace vevuru::book_builder
