#pragma once

#include <memory>
#include <string>

#include "platform/core/Errors.h"

struct sqlite3;

namespace bd {

/// A storage failure that SQLite reported, with its primary result code (SQLITE_NOTADB,
/// SQLITE_FULL, ...), so that callers can tell a damaged file from a full disk.
class SqliteError : public StorageError {
 public:
  SqliteError(const std::string& what, int code) : StorageError(what), code_(code) {}
  int code() const { return code_; }
  /// The file itself is damaged (not a database, corrupt), as opposed to the disk or the
  /// directory around it being in trouble.
  bool damaged() const;

 private:
  int code_;
};

/// One open SQLite connection, closed on destruction. Every failure it reports names the file.
class SqliteDatabase {
 public:
  enum class Mode { ReadWriteCreate, ReadOnly };

  /// Opens the database at `path`; throws StorageError naming the path when it cannot.
  SqliteDatabase(const std::string& path, Mode mode);

  /// Opens the store at `path` to read it and nothing else: no byte of it or beside it is
  /// written (read-only, and `immutable` when no write-ahead log holds anything the file lacks,
  /// so not even a lock file or index appears). Throws SqliteError with a message for the player
  /// when the file is missing, not a regular file (a FIFO would block the reader), empty, not a
  /// database or fails its integrity check. path() stays the plain path.
  static std::unique_ptr<SqliteDatabase> OpenForReading(const std::string& path);
  ~SqliteDatabase();
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  /// Runs statements that return nothing of interest; throws StorageError naming the path.
  void Exec(const char* sql);
  /// Runs a statement and returns the first column of its first row as text ("" with no row);
  /// throws StorageError naming the path.
  std::string QueryText(const char* sql);
  /// Waits up to `ms` for another process's lock instead of failing at once.
  void SetBusyTimeout(int ms);

  sqlite3* get() const { return db_; }
  bool readOnly() const { return readOnly_; }
  const std::string& path() const { return path_; }
  /// The connection's last error, for messages and log lines.
  std::string ErrorMessage() const;

  /// "ok" when SQLite's integrity check finds nothing wrong, else its first complaint (or the
  /// error that stopped the check).
  std::string IntegrityProblem();
  /// The primary result code of the connection's last error.
  int ErrorCode() const;

  /// Throws SqliteError "<what> "<path>": <last error>".
  [[noreturn]] void Fail(const std::string& what) const;

 private:
  sqlite3* db_ = nullptr;
  std::string path_;
  bool readOnly_ = false;
};

}  // namespace bd
