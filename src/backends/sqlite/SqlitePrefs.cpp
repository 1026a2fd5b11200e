#include "backends/sqlite/SqlitePrefs.h"

#include <sqlite3.h>

#include <cstdint>
#include <limits>

#include "platform/core/Log.h"

namespace bd {

namespace {

// Opening and configuring must happen before the statements are prepared (the first pragma is
// also what finds out that a file is not a database), hence this step in the member initialisers.
SqliteDatabase& Configure(SqliteDatabase& db) {
  // Lets a second game instance (or `burrowdash` tooling) wait for a lock instead of failing.
  db.SetBusyTimeout(3000);
  // WAL with FULL syncs the log at every commit: a commit that returned survives a kill or a power
  // cut, and a half-written one is discarded on the next open.
  if (db.QueryText("PRAGMA journal_mode=WAL") != "wal") {
    // Some file systems cannot share memory for WAL; the rollback journal with FULL is just as
    // safe, only slower.
    Log::Write("prefs: write-ahead log unavailable for \"" + db.path() + "\", using a journal");
  }
  db.Exec("PRAGMA synchronous=FULL");
  db.Exec("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)");
  return db;
}

// The table holds int32 values, but the file is the player's and may have been edited.
int ClampToInt(sqlite3_int64 v) {
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int>(v);
}

void BindKey(sqlite3_stmt* stmt, std::string_view key) {
  // STATIC: the key outlives the statement's use, which ends (with its bindings) before we return.
  sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
}

}  // namespace

SqlitePrefs::SqlitePrefs(const std::string& path)
    : db_(path, SqliteDatabase::Mode::ReadWriteCreate),
      get_(Configure(db_), "SELECT value FROM prefs WHERE key = ?1"),
      set_(db_,
           "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
           "ON CONFLICT(key) DO UPDATE SET value = excluded.value"),
      all_(db_, "SELECT key, value FROM prefs ORDER BY key") {}

std::unique_ptr<SqlitePrefs> SqlitePrefs::Open(const std::string& path) {
  return std::unique_ptr<SqlitePrefs>(new SqlitePrefs(path));
}

int SqlitePrefs::GetInt(std::string_view key) {
  SqliteStatement::Use use(get_);
  BindKey(use.get(), key);
  const int rc = sqlite3_step(use.get());
  if (rc == SQLITE_ROW) return ClampToInt(sqlite3_column_int64(use.get(), 0));
  if (rc != SQLITE_DONE) {
    Log::Write("prefs: cannot read \"" + std::string(key) + "\" from \"" + db_.path() +
               "\": " + db_.ErrorMessage());
  }
  return 0;
}

bool SqlitePrefs::HasKey(std::string_view key) {
  SqliteStatement::Use use(get_);
  BindKey(use.get(), key);
  const int rc = sqlite3_step(use.get());
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) {
    Log::Write("prefs: cannot read \"" + std::string(key) + "\" from \"" + db_.path() +
               "\": " + db_.ErrorMessage());
  }
  return false;
}

void SqlitePrefs::SetInt(std::string_view key, int value) {
  SqliteStatement::Use use(set_);
  BindKey(use.get(), key);
  sqlite3_bind_int(use.get(), 2, value);
  // Outside an explicit transaction the statement commits on its own: one write, one commit.
  if (sqlite3_step(use.get()) != SQLITE_DONE) {
    Log::Write("prefs: cannot write \"" + std::string(key) + "\" to \"" + db_.path() +
               "\": " + db_.ErrorMessage());
  }
}

std::map<std::string, int> SqlitePrefs::All() {
  std::map<std::string, int> out;
  SqliteStatement::Use use(all_);
  int rc;
  while ((rc = sqlite3_step(use.get())) == SQLITE_ROW) {
    const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(use.get(), 0));
    const int len = sqlite3_column_bytes(use.get(), 0);
    out[std::string(k ? k : "", k ? size_t(len) : 0)] =
        ClampToInt(sqlite3_column_int64(use.get(), 1));
  }
  if (rc != SQLITE_DONE) {
    Log::Write("prefs: cannot list \"" + db_.path() + "\": " + db_.ErrorMessage());
    out.clear();
  }
  return out;
}

}  // namespace bd
