#pragma once

#include <string>

struct sqlite3;

namespace bd {

/// One open SQLite connection, closed on destruction. Every failure it reports names the file.
class SqliteDatabase {
 public:
  enum class Mode { ReadWriteCreate, ReadOnly };

  /// Opens the database at `path`; throws StorageError naming the path when it cannot.
  SqliteDatabase(const std::string& path, Mode mode);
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
  const std::string& path() const { return path_; }
  /// The connection's last error, for messages and log lines.
  std::string ErrorMessage() const;

  /// Throws StorageError "<what> "<path>": <last error>".
  [[noreturn]] void Fail(const std::string& what) const;

 private:
  sqlite3* db_ = nullptr;
  std::string path_;
};

}  // namespace bd
