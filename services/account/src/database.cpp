/*
 * Wraps SQLite. A Database owns one connection and caches each prepared statement by its SQL text;
 * prepare lends it out as a Statement that binds, steps and reads columns, and that resets it and
 * clears its lent flag when destroyed. ReadConnections reuses idle read-only connections, and
 * Transaction holds a write transaction that rolls back unless committed.
 */
#include "account/database.hpp"

#include <sqlite3.h>

#include <stdexcept>

namespace vevuru::account {
namespace {

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
  throw std::runtime_error(what + ": " + sqlite3_errmsg(db));
}

}  // namespace

// The source's statement becomes null, so only one of the two destructors resets it and clears its
// lent flag.
Statement::Statement(Statement&& other) noexcept
    : db_(other.db_),
      statement_(std::exchange(other.statement_, nullptr)),
      lent_(std::exchange(other.lent_, nullptr)) {}

Statement::~Statement() {
  if (!statement_) return;
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
  *lent_ = false;
}

void Statement::bindOne(int index, const SqlValue& value) {
  int result = SQLITE_OK;
  if (const auto* number = std::get_if<std::int64_t>(&value)) {
    result = sqlite3_bind_int64(statement_, index, *number);
  } else if (const auto* text = std::get_if<std::string_view>(&value)) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the viewed string need not outlive the
    // binding.
    result = sqlite3_bind_text(statement_, index, text->data(), static_cast<int>(text->size()),
                               SQLITE_TRANSIENT);
  } else {
    result = sqlite3_bind_null(statement_, index);
  }
  if (result != SQLITE_OK) fail(db_, "SQLite bind");
}

// True while a row is ready and false once done; any other result, such as busy past the timeout
// or a broken constraint, throws.
bool Statement::next() {
  const int result = sqlite3_step(statement_);
  if (result == SQLITE_ROW) return true;
  if (result == SQLITE_DONE) return false;
  fail(db_, "SQLite step");
}

void Statement::run() {
  while (next()) {
  }
}

std::string Statement::text(int column) const {
  const auto* bytes = sqlite3_column_text(statement_, column);
  // A NULL column gives an empty string; the byte count bounds the copy, so embedded zero bytes
  // are kept.
  return bytes ? std::string(reinterpret_cast<const char*>(bytes),
                             static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
               : std::string();
}

std::optional<std::string> Statement::optionalText(int column) const {
  if (sqlite3_column_type(statement_, column) == SQLITE_NULL) return std::nullopt;
  return text(column);
}

std::int64_t Statement::integer(int column) const {
  return sqlite3_column_int64(statement_, column);
}

std::optional<std::int64_t> Statement::optionalInteger(int column) const {
  if (sqlite3_column_type(statement_, column) == SQLITE_NULL) return std::nullopt;
  return integer(column);
}

Database::Database(const std::filesystem::path& file, Access access) {
  // Memory statistics take one process-wide lock on every allocation, where the connections of
  // different threads would queue; nothing reads them. SQLite takes the setting only before its
  // first connection opens, so it is made once, before the first open here.
  static const int configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  (void)configured;
  const int flags = (access == Access::ReadOnly ? SQLITE_OPEN_READONLY
                                                : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                    SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    const std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw std::runtime_error("cannot open " + file.string() + ": " + reason);
  }
  // A locked database is retried for up to five seconds before a call fails as busy.
  sqlite3_busy_timeout(db_, 5000);
  if (access == Access::ReadOnly) return;
  execute("PRAGMA journal_mode = WAL");
  execute("PRAGMA synchronous = FULL");
  execute("PRAGMA foreign_keys = ON");
}

Database::~Database() {
  // Every cached statement is finalized first, since SQLite will not close a connection that still
  // has open statements.
  for (const auto& [sql, kept] : statements_) sqlite3_finalize(kept.statement);
  sqlite3_close(db_);
}

Statement Database::prepare(std::string_view sql) {
  auto kept = statements_.find(sql);
  if (kept == statements_.end()) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &statement, nullptr) != SQLITE_OK) {
      fail(db_, "SQLite prepare");
    }
    kept = statements_.emplace(std::string(sql), KeptStatement{statement}).first;
  } else if (kept->second.lent) {
    throw std::logic_error("SQLite statement prepared again while in use: " + std::string(sql));
  }
  return Statement(db_, kept->second.statement, kept->second.lent);
}

void Database::execute(const std::string& sql) {
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    fail(db_, "SQLite");
  }
}

int Database::changes() const { return sqlite3_changes(db_); }

ReadConnections::Lease ReadConnections::acquire() {
  {
    std::lock_guard lock(mutex_);
    // The most recently returned connection is reused first; a new one is opened outside the lock,
    // so a slow open holds up no other caller.
    if (!idle_.empty()) {
      std::unique_ptr<Database> db = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(db));
    }
  }
  return Lease(*this, std::make_unique<Database>(file_, Database::Access::ReadOnly));
}

void ReadConnections::giveBack(std::unique_ptr<Database> db) {
  std::lock_guard lock(mutex_);
  idle_.push_back(std::move(db));
}

// IMMEDIATE takes the write lock at once, so waiting for another writer happens here rather than
// partway through the work.
Transaction::Transaction(Database& db) : db_(db) { db_.execute("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
  if (!done_) {
    try {
      db_.execute("ROLLBACK");
    } catch (const std::exception&) {
      // A failed statement may have rolled the transaction back already.
    }
  }
}

// done_ is set only once COMMIT succeeds; if COMMIT throws, the destructor still tries to roll
// back.
void Transaction::commit() {
  db_.execute("COMMIT");
  done_ = true;
}

}  // namespace vevuru::account
