// A small SQLite layer: one connection, statements with bound parameters only, transactions.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vevuru::account {

// A statement parameter: text, integer or NULL.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, std::string_view>;

// A statement lent out by its connection, which prepared it once and keeps it for the next use.
class Statement {
 public:
  // Resets the statement, clears its parameters and gives it back for its next use.
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;

  // Binds the parameters ?1, ?2, ... in order; used as db.prepare("...").bind(a, b).run().
  template <class... Values>
  Statement bind(const Values&... values) && {
    int index = 0;
    (bindOne(++index, SqlValue(values)), ...);
    return std::move(*this);
  }

  // Steps to the next row; false when there is none.
  bool next();
  // Runs a statement that gives no rows.
  void run();

  std::string text(int column) const;
  std::optional<std::string> optionalText(int column) const;
  std::int64_t integer(int column) const;
  std::optional<std::int64_t> optionalInteger(int column) const;

 private:
  friend class Database;
  Statement(sqlite3* db, sqlite3_stmt* statement, bool& lent)
      : db_(db), statement_(statement), lent_(&lent) {
    lent = true;
  }

  void bindOne(int index, const SqlValue& value);

  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
  bool* lent_ = nullptr;  // its connection's mark that the statement is out
};

class Database {
 public:
  enum class Access { ReadWrite, ReadOnly };

  // Opens (or creates) the file in WAL mode with full synchronisation: a committed transaction
  // survives the process being killed, and the machine losing power.
  explicit Database(const std::filesystem::path& file, Access access = Access::ReadWrite);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Prepares `sql` on its first use only: the service runs the same few statements again and
  // again. A statement is lent to one user at a time.
  Statement prepare(std::string_view sql);
  // Runs SQL text without parameters (schema changes).
  void execute(const std::string& sql);
  // Rows changed by the last statement.
  int changes() const;

 private:
  struct KeptStatement {
    sqlite3_stmt* statement;
    bool lent = false;
  };

  sqlite3* db_ = nullptr;
  std::map<std::string, KeptStatement, std::less<>> statements_;
};

// Read-only connections to one file, lent out one at a time and kept for the next reader.
class ReadConnections {
 public:
  explicit ReadConnections(std::filesystem::path file) : file_(std::move(file)) {}

  class Lease {
   public:
    Lease(ReadConnections& owner, std::unique_ptr<Database> db)
        : owner_(owner), db_(std::move(db)) {}
    ~Lease() { owner_.giveBack(std::move(db_)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Database* operator->() { return db_.get(); }
    Database& operator*() { return *db_; }

   private:
    ReadConnections& owner_;
    std::unique_ptr<Database> db_;
  };

  Lease acquire();

 private:
  void giveBack(std::unique_ptr<Database> db);

  std::filesystem::path file_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Database>> idle_;
};

// BEGIN IMMEDIATE on construction; rolled back unless commit() was called.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  Database& db_;
  bool done_ = false;
};

}  // namespace vevuru::account
