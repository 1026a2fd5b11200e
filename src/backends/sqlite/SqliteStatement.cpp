#include "backends/sqlite/SqliteStatement.h"

#include <sqlite3.h>

#include "backends/sqlite/SqliteDatabase.h"

namespace bd {

SqliteStatement::SqliteStatement(SqliteDatabase& db, const char* sql) {
  // PERSISTENT: the statement lives as long as the connection, which tells SQLite to keep it out
  // of its short-lived lookaside memory.
  if (sqlite3_prepare_v3(db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) !=
      SQLITE_OK) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    db.Fail("cannot use database");
  }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

SqliteStatement::Use::~Use() {
  sqlite3_reset(s_.stmt_);
  sqlite3_clear_bindings(s_.stmt_);
}

}  // namespace bd
