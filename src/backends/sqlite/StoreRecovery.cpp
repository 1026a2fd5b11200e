#include "backends/sqlite/StoreRecovery.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <span>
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
  ::rename((path + "-journal").c_str(), (aside + "-journal").c_str());
  ::unlink((path + "-shm").c_str());
  return aside;
}

// Why the backup at `backup` cannot be restored from ("" when it can): it must be a regular,
// intact preference store holding at least one key. An empty or foreign file restored from
// would be a fresh start told as a restore.
std::string BackupUnusable(const std::string& backup) {
  try {
    auto db = SqliteDatabase::OpenForReading(backup);
    std::string keys;
    try {
      keys = db->QueryText("SELECT count(*) FROM prefs");
    } catch (const StorageError&) {
      return "\"" + backup + "\" is not a preference store";
    }
    if (keys == "0") return "\"" + backup + "\" holds no progress";
    return "";
  } catch (const StorageError& e) {
    return e.what();
  }
}

// A restore in progress is marked by this file, written before the store is moved aside and
// removed once the store in place is whole: a start that finds it finishes the restore.
std::string MarkerPath(const std::string& path) { return path + ".restoring"; }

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

// Copies the backup into a new store at `path`: built whole beside it, then renamed into place,
// so a kill never leaves half a copy (or its journal) where the store belongs.
bool RestoreFrom(const std::string& backup, const std::string& path) {
  const std::string tmp = path + ".restore";
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) ::unlink((tmp + suffix).c_str());
  bool ok = false;
  try {
    auto from = SqliteDatabase::OpenForReading(backup);
    sqlite3* to = nullptr;
    ok = sqlite3_open_v2(tmp.c_str(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    if (ok) {
      sqlite3_backup* b = sqlite3_backup_init(to, "main", from->get(), "main");
      ok = b && sqlite3_backup_step(b, -1) == SQLITE_DONE;
      ok = sqlite3_backup_finish(b) == SQLITE_OK && ok;
    }
    ok = sqlite3_close(to) == SQLITE_OK && ok;
  } catch (const StorageError&) {
    ok = false;
  }
  // What the moved store left beside its name belongs to it, not to the copy.
  for (const char* suffix : {"-journal", "-wal", "-shm"}) ::unlink((path + suffix).c_str());
  ok = ok && RenameDurably(tmp, path);
  if (!ok) ::unlink(tmp.c_str());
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

void UseGameWriters(Prefs& prefs, Analytics& analytics, bool soleWriter) {
  auto* stored = dynamic_cast<SqlitePrefs*>(&prefs);
  if (!stored) return;
  stored->BackUpInBackground(true);
  if (!soleWriter) return;
  stored->WriteInBackground(true);
  if (auto* outbox = dynamic_cast<SqliteAnalytics*>(&analytics); outbox && stored->writer()) {
    outbox->WriteOn(stored->writer());
  }
}

std::unique_ptr<Prefs> OpenPrefsRecovering(const std::string& path) {
  const std::string backup = SqlitePrefs::BackupPath(path);
  const std::string marker = MarkerPath(path);
  try {
    // A start killed during a restore left the marker: the restore is done again from the top
    // (the backup is untouched by it), unless the store in place is already the finished copy.
    const bool resumed = KindOf(marker) != FileKind::Missing;
    std::string what;
    const FileKind kind = KindOf(path, &what);
    std::unique_ptr<SqlitePrefs> opened;
    std::string damage;
    if (kind == FileKind::Missing) {
      // The first start of all; otherwise the store was lost beside its backup.
      if (!resumed && KindOf(backup) == FileKind::Missing) return SqlitePrefs::Open(path);
      damage = "the file is missing";
    } else if (kind != FileKind::Regular) {
      damage = "it is " + what + ", not a store";
    } else if (FileSize(path) == 0 && KindOf(backup) != FileKind::Missing) {
      // An empty file opens as an empty store: the progress would be silently gone.
      damage = "the file is empty";
    } else {
      damage = Damage(path, opened);
      if (damage.empty()) {
        const bool holdsProgress = !opened->All().empty();
        if (resumed && holdsProgress) {
          // Killed after the copy was in place: only the marker was left to remove.
          ::unlink(marker.c_str());
          Log::Write("prefs: the restore of \"" + path + "\" cut short earlier had finished");
          Notice::Post("Your progress was restored from the backup");
          return opened;
        }
        // A store that lost everything (a restore cut short by an older game, a rolled-back
        // journal) while the backup still holds the progress.
        if (!holdsProgress && BackupUnusable(backup).empty()) {
          damage = "it holds no progress while its backup does";
          opened.reset();
        } else {
          if (resumed) ::unlink(marker.c_str());
          return opened;
        }
      }
    }
    if (resumed) damage = "a restore from the backup was cut short; " + damage;
    // Marked before anything moves: from here a kill at any moment is finished at the next start.
    const std::string note = "restoring " + path + " from " + backup + "\n";
    if (!WriteFileAtomic(marker, std::span(reinterpret_cast<const uint8_t*>(note.data()), note.size()))) {
      Log::Write("prefs: cannot mark the restore of \"" + path + "\" in \"" + marker + "\"");
    }
    std::string aside = "(nothing to move)";
    if (kind != FileKind::Missing) {
      aside = MoveAside(path);
      if (aside.empty()) {
        Log::Write("prefs: \"" + path + "\" is damaged (" + damage + ") and cannot be moved aside: " +
                   std::strerror(errno));
        Notice::Post("Your progress could not be restored");
        return std::make_unique<MemoryPrefs>();
      }
      aside = "moved to \"" + aside + "\"";
    }
    const std::string unusable = KindOf(backup) == FileKind::Missing ? "no backup" : BackupUnusable(backup);
    const bool restored = unusable.empty() && RestoreFrom(backup, path);
    Log::Write("prefs: \"" + path + "\" is damaged (" + damage + "); " + aside + "; " +
               (restored ? "restored from \"" + backup + "\" of " + FileTime(backup)
                         : "no intact backup (" + (unusable.empty() ? "the copy failed" : unusable) +
                               "), starting afresh"));
    auto prefs = SqlitePrefs::Open(path);
    ::unlink(marker.c_str());
    Notice::Post(restored ? "Your progress was restored from the backup"
                          : "Your progress could not be restored");
    return prefs;
  } catch (const SqliteError& e) {
    return OpenUnwritable(path, e);
  } catch (const StorageError& e) {
    Log::Write(std::string("prefs: ") + e.what());
    return std::make_unique<MemoryPrefs>();
  }
}

std::unique_ptr<Prefs> OpenPrefsAsGuest(const std::string& path) {
  auto prefs = std::make_unique<GuestPrefs>();
  if (KindOf(path) == FileKind::Missing) return prefs;
  try {
    for (const auto& [k, v] : SqlitePrefs::ReadOnlyAll(path)) prefs->SetInt(k, v);
  } catch (const StorageError& e) {
    // The writing game is perhaps restoring it this very moment; this one plays from zero.
    Log::Write(std::string("prefs: ") + e.what() + "; this game plays without the stored progress");
  }
  return prefs;
}

std::unique_ptr<Analytics> OpenAnalyticsRecovering(const std::string& path, const std::string& build) {
  auto open = [&]() -> std::unique_ptr<Analytics> {
    // SQLite would block on a FIFO and fail on a directory: anything but a file is damage.
    if (std::string what; KindOf(path, &what) != FileKind::Regular && KindOf(path) != FileKind::Missing) {
      throw SqliteError("\"" + path + "\" is " + what + ", not a store", SQLITE_NOTADB);
    }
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
