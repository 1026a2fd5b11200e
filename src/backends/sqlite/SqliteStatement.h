#pragma once

struct sqlite3_stmt;

namespace bd {

class SqliteDatabase;

/// A statement prepared once and kept for its owner's life; finalised on destruction.
class SqliteStatement {
 public:
  /// Prepares `sql`; throws StorageError naming the database's path when it cannot.
  SqliteStatement(SqliteDatabase& db, const char* sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  sqlite3_stmt* get() const { return stmt_; }

  /// Resets the statement and clears its bindings when it goes out of scope, so no lock or
  /// borrowed text outlives one use, whichever way the use ends.
  class Use {
   public:
    explicit Use(SqliteStatement& s) : s_(s) {}
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    sqlite3_stmt* get() const { return s_.stmt_; }

   private:
    SqliteStatement& s_;
  };

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace bd
