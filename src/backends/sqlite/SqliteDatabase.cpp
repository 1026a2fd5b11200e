#include "backends/sqlite/SqliteDatabase.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include "platform/core/Errors.h"
#include "platform/storage/Files.h"

namespace bd {

SqliteDatabase::SqliteDatabase(const std::string& path, Mode mode)
    : path_(path), readOnly_(mode == Mode::ReadOnly) {
  // URIs ("file:...?immutable=1") are taken only where the caller builds them; a plain path
  // never starts with "file:" in the data directory.
  const int flags = (mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY
                                            : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                    (path.starts_with("file:") ? SQLITE_OPEN_URI : 0);
  // Even a failed open hands back a handle that carries the message and must be closed.
  const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    const std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close(db_);
    db_ = nullptr;
    throw SqliteError("cannot open database \"" + path + "\": " + msg, rc & 0xFF);
  }
}

namespace {

// A path in an SQLite URI: the characters that would start its query or fragment are escaped.
std::string UriPath(const std::string& path) {
  std::string out;
  for (const char c : path) {
    if (c == '%') out += "%25";
    else if (c == '?') out += "%3f";
    else if (c == '#') out += "%23";
    else out += c;
  }
  return out;
}

}  // namespace

std::unique_ptr<SqliteDatabase> SqliteDatabase::OpenForReading(const std::string& path) {
  std::string what;
  switch (KindOf(path, &what)) {
    case FileKind::Missing:
      throw SqliteError("\"" + path + "\" does not exist", SQLITE_CANTOPEN);
    case FileKind::Regular:
      break;
    default:
      throw SqliteError("\"" + path + "\" is " + what + ", not a store", SQLITE_CANTOPEN);
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && st.st_size == 0) {
    throw SqliteError("\"" + path + "\" is empty (0 bytes), not a store", SQLITE_NOTADB);
  }
  // The log beside it, when it holds anything, is part of the store: read through it (read-only
  // still needs its index), else the file alone is the whole store.
  struct stat wal {};
  const bool walInUse = ::stat((path + "-wal").c_str(), &wal) == 0 && wal.st_size > 0;
  const std::string uri = "file:" + UriPath(path) + (walInUse ? "?mode=ro" : "?mode=ro&immutable=1");
  std::unique_ptr<SqliteDatabase> db(new SqliteDatabase(uri, Mode::ReadOnly));
  db->path_ = path;
  db->SetBusyTimeout(3000);
  std::string problem;
  try {
    problem = db->QueryText("PRAGMA integrity_check(1)");
  } catch (const SqliteError& e) {
    if (e.code() == SQLITE_NOTADB) throw SqliteError("\"" + path + "\" is not a database", SQLITE_NOTADB);
    problem = db->ErrorMessage();
    if (!e.damaged()) throw SqliteError("cannot read \"" + path + "\": " + problem, e.code());
  }
  if (problem != "ok") throw SqliteError("\"" + path + "\" is damaged: " + problem, SQLITE_CORRUPT);
  return db;
}

SqliteDatabase::~SqliteDatabase() {
  // Statements are finalised by their owners first; close_v2 copes if one was not.
  sqlite3_close_v2(db_);
}

void SqliteDatabase::Exec(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    Fail("cannot use database");
  }
}

std::string SqliteDatabase::QueryText(const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) Fail("cannot use database");
  std::string text;
  const int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(stmt, 0);
    if (t) text = reinterpret_cast<const char*>(t);
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail("cannot use database");
  return text;
}

void SqliteDatabase::SetBusyTimeout(int ms) { sqlite3_busy_timeout(db_, ms); }

std::string SqliteDatabase::ErrorMessage() const { return sqlite3_errmsg(db_); }

int SqliteDatabase::ErrorCode() const { return sqlite3_errcode(db_) & 0xFF; }

void SqliteDatabase::Fail(const std::string& what) const {
  throw SqliteError(what + " \"" + path_ + "\": " + ErrorMessage(), ErrorCode());
}

std::string SqliteDatabase::IntegrityProblem() {
  // The full check: the stores are a few pages, so it costs well under a millisecond.
  try {
    return QueryText("PRAGMA integrity_check(1)");
  } catch (const StorageError& e) {
    return e.what();
  }
}

bool SqliteError::damaged() const { return code_ == SQLITE_NOTADB || code_ == SQLITE_CORRUPT; }

}  // namespace bd
