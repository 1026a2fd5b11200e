#include "backends/sqlite/StoreRecovery.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "backends/sqlite/SqliteAnalytics.h"
#include "backends/sqlite/SqlitePrefs.h"
#include "platform/core/Log.h"
#include "platform/core/Notice.h"
#include "platform/storage/Files.h"

namespace bd {

namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

long long FileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

std::string FileTime(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "?";
  std::tm tm {};
  localtime_r(&st.st_mtime, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

// The store with its write-ahead log goes aside together: the log belongs to that file only.
// The shared-memory index is rebuilt from the log, so it is simply dropped.
std::string MoveAside(const std::string& path) {
  const std::string aside = DamagedPathFor(path);
  if (::rename(path.c_str(), aside.c_str()) != 0) return "";
  ::rename((path + "-wal").c_str(), (aside + "-wal").c_str());
  ::unlink((path + "-shm").c_str());
  return aside;
}

// What is wrong with the store at `path` ("" when nothing is): it does not open as a database,
// or its integrity check fails. Problems of the disk around it are not the file's fault and
// throw the SqliteError instead.
std::string Damage(const std::string& path, std::unique_ptr<SqlitePrefs>& opened) {
  try {
    opened = SqlitePrefs::Open(path);
  } catch (const SqliteError& e) {
    if (e.damaged()) return e.what();
    throw;
  }
  const std::string problem = opened->IntegrityProblem();
  if (problem == "ok") return "";
  opened.reset();
  return "integrity check: " + problem;
}

// Copies an intact backup into a new store at `path`; false when there is none to use.
bool RestoreFrom(const std::string& backup, const std::string& path) {
  if (!Exists(backup)) return false;
  sqlite3* from = nullptr;
  sqlite3* to = nullptr;
  bool ok = sqlite3_open_v2(backup.c_str(), &from, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
  if (ok) {
    sqlite3_stmt* check = nullptr;
    ok = sqlite3_prepare_v2(from, "PRAGMA integrity_check(1)", -1, &check, nullptr) == SQLITE_OK &&
         sqlite3_step(check) == SQLITE_ROW &&
         std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    sqlite3_finalize(check);
  }
  ok = ok && sqlite3_open_v2(path.c_str(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
  if (ok) {
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    ok = b && sqlite3_backup_step(b, -1) == SQLITE_DONE;
    ok = sqlite3_backup_finish(b) == SQLITE_OK && ok;
  }
  sqlite3_close(to);
  sqlite3_close(from);
  if (!ok) ::unlink(path.c_str());
  return ok;
}

// The store could not be opened for writing: the disk is full or the folder read-only. Nothing
// is moved or replaced; this run reads what it can and keeps its writes in memory.
std::unique_ptr<Prefs> OpenUnwritable(const std::string& path, const SqliteError& why) {
  Log::Write(std::string("prefs: ") + why.what());
  Notice::Post(CannotSaveNotice(why.code(), path, why.what()));
  if (Exists(path)) {
    // A read-only connection still needs room for the log's index; with none, and no log
    // content to miss (a store closed cleanly leaves its log empty), the file alone is the store.
    std::vector<std::string> uris = {path};
    if (FileSize(path + "-wal") <= 0) uris.push_back("file:" + path + "?immutable=1");
    for (const std::string& uri : uris) {
      try {
        auto prefs = SqlitePrefs::Open(uri, SqliteDatabase::Mode::ReadOnly);
        Log::Write("prefs: \"" + path + "\" opened read-only; this run's changes are kept in memory");
        return prefs;
      } catch (const StorageError& e) {
        Log::Write(std::string("prefs: ") + e.what());
      }
    }
  }
  Log::Write("prefs: \"" + path + "\" cannot be read either; this run's changes are kept in memory");
  return std::make_unique<MemoryPrefs>();
}

}  // namespace

std::string DamagedPathFor(const std::string& path) {
  const std::time_t now = std::time(nullptr);
  std::tm tm {};
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  const std::string base = path + ".damaged-" + stamp;
  std::string candidate = base;
  for (int n = 2; Exists(candidate); ++n) candidate = base + "-" + std::to_string(n);
  return candidate;
}

std::unique_ptr<Prefs> OpenPrefsRecovering(const std::string& path) {
  const std::string backup = SqlitePrefs::BackupPath(path);
  try {
    std::unique_ptr<SqlitePrefs> opened;
    std::string damage;
    if (FileSize(path) == 0 && Exists(backup)) {
      // An empty file opens as an empty store: the progress would be silently gone.
      damage = "the file is empty";
    } else {
      damage = Damage(path, opened);
      if (damage.empty()) return opened;
    }
    const std::string aside = MoveAside(path);
    if (aside.empty()) {
      Log::Write("prefs: \"" + path + "\" is damaged (" + damage + ") and cannot be moved aside: " +
                 std::strerror(errno));
      Notice::Post("Your progress could not be restored");
      return std::make_unique<MemoryPrefs>();
    }
    const bool restored = RestoreFrom(backup, path);
    Log::Write("prefs: \"" + path + "\" is damaged (" + damage + "); moved to \"" + aside + "\"; " +
               (restored ? "restored from \"" + backup + "\" of " + FileTime(backup)
                         : std::string("no intact backup, starting afresh")));
    Notice::Post(restored ? "Your progress was restored from the backup"
                          : "Your progress could not be restored");
    return SqlitePrefs::Open(path);
  } catch (const SqliteError& e) {
    return OpenUnwritable(path, e);
  } catch (const StorageError& e) {
    Log::Write(std::string("prefs: ") + e.what());
    return std::make_unique<MemoryPrefs>();
  }
}

std::unique_ptr<Analytics> OpenAnalyticsRecovering(const std::string& path, const std::string& build) {
  auto open = [&]() -> std::unique_ptr<Analytics> {
    auto a = SqliteAnalytics::Open(path, build);
    if (const std::string problem = a->IntegrityProblem(); problem != "ok") {
      throw SqliteError("integrity check of \"" + path + "\": " + problem, SQLITE_CORRUPT);
    }
    return a;
  };
  try {
    try {
      return open();
    } catch (const SqliteError& e) {
      if (!e.damaged()) throw;
      const std::string aside = MoveAside(path);
      Log::Write(std::string("analytics: ") + e.what() + "; moved to \"" + aside +
                 "\", starting a fresh outbox");
      if (aside.empty()) throw;
      return open();
    }
  } catch (const StorageError& e) {
    Log::Write(std::string("analytics: ") + e.what() + "; this run's events are kept in memory");
    return std::make_unique<MemoryAnalytics>();
  }
}

}  // namespace bd
