#include "backends/sqlite/SqlitePrefs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>

#include "platform/core/Log.h"
#include "platform/core/Notice.h"
#include "platform/storage/Files.h"

namespace bd {

namespace {

// Opening and configuring must happen before the statements are prepared (the first pragma is
// also what finds out that a file is not a database), hence this step in the member initialisers.
SqliteDatabase& Configure(SqliteDatabase& db, SqliteDatabase::Mode mode) {
  // Lets a second game instance (or `burrowdash` tooling) wait for a lock instead of failing.
  db.SetBusyTimeout(3000);
  if (mode == SqliteDatabase::Mode::ReadOnly) {
    // Reads the schema, so that a file that is not a database fails here too.
    db.QueryText("SELECT count(*) FROM prefs");
    return db;
  }
  // WAL with FULL syncs the log at every commit: a commit that returned survives a kill or a power
  // cut, and a half-written one is discarded on the next open.
  if (db.QueryText("PRAGMA journal_mode=WAL") != "wal") {
    // Some file systems cannot share memory for WAL; the rollback journal with FULL is just as
    // safe, only slower.
    Log::Write("prefs: write-ahead log unavailable for \"" + db.path() + "\", using a journal");
  }
  db.Exec("PRAGMA synchronous=FULL");
  db.Exec("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)");
  db.Exec("CREATE TABLE IF NOT EXISTS pending(what TEXT PRIMARY KEY, value INTEGER NOT NULL)");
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

bool Step(SqliteStatement& s) {
  SqliteStatement::Use use(s);
  return sqlite3_step(use.get()) == SQLITE_DONE;
}

}  // namespace

std::string CannotSaveNotice(int code, const std::string& path, const std::string& detail) {
  if ((code == SQLITE_IOERR || code == SQLITE_CANTOPEN) && NearlyFull(path)) code = SQLITE_FULL;
  switch (code) {
    case SQLITE_FULL:
      return "Progress can't be saved: the disk is full";
    case SQLITE_READONLY:
    case SQLITE_PERM:
      return "Progress can't be saved: the data folder is read-only";
    default:
      return "Progress can't be saved: " + detail;
  }
}

SqlitePrefs::SqlitePrefs(const std::string& path, SqliteDatabase::Mode mode)
    : db_(path, mode),
      get_(Configure(db_, mode), "SELECT value FROM prefs WHERE key = ?1"),
      set_(db_,
           mode == SqliteDatabase::Mode::ReadOnly
               ? "SELECT ?1, ?2"  // never stepped: a read-only store keeps its writes in memory
               : "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value"),
      all_(db_, "SELECT key, value FROM prefs ORDER BY key"),
      getPending_(db_, mode == SqliteDatabase::Mode::ReadOnly ? "SELECT NULL WHERE ?1 IS NULL"
                                                              : "SELECT value FROM pending WHERE what = ?1"),
      setPending_(db_, mode == SqliteDatabase::Mode::ReadOnly
                           ? "SELECT ?1, ?2"
                           : "INSERT INTO pending(what, value) VALUES(?1, ?2) "
                             "ON CONFLICT(what) DO UPDATE SET value = excluded.value"),
      clearPending_(db_, mode == SqliteDatabase::Mode::ReadOnly ? "SELECT ?1"
                                                                : "DELETE FROM pending WHERE what = ?1"),
      begin_(db_, "BEGIN IMMEDIATE"),
      commit_(db_, "COMMIT"),
      rollback_(db_, "ROLLBACK") {
  if (mode == SqliteDatabase::Mode::ReadOnly) troubled_ = true;
}

std::unique_ptr<SqlitePrefs> SqlitePrefs::Open(const std::string& path, SqliteDatabase::Mode mode) {
  return std::unique_ptr<SqlitePrefs>(new SqlitePrefs(path, mode));
}

std::optional<int> SqlitePrefs::Stored(std::string_view key, bool& failed) {
  failed = false;
  SqliteStatement::Use use(get_);
  BindKey(use.get(), key);
  const int rc = sqlite3_step(use.get());
  if (rc == SQLITE_ROW) return ClampToInt(sqlite3_column_int64(use.get(), 0));
  if (rc != SQLITE_DONE) {
    failed = true;
    Log::Write("prefs: cannot read \"" + std::string(key) + "\" from \"" + db_.path() +
               "\": " + db_.ErrorMessage());
  }
  return std::nullopt;
}

int SqlitePrefs::GetInt(std::string_view key) {
  Deliver();
  if (auto it = unsaved_.find(key); it != unsaved_.end()) return it->second;
  bool failed;
  return Stored(key, failed).value_or(0);
}

bool SqlitePrefs::HasKey(std::string_view key) {
  Deliver();
  if (unsaved_.count(key)) return true;
  bool failed;
  return Stored(key, failed).has_value();
}

void SqlitePrefs::SetInt(std::string_view key, int value) {
  unsaved_[std::string(key)] = value;
  queuedIn_[std::string(key)] = posted_ + 1;
  if (depth_ == 0) Flush();
}

void SqlitePrefs::Begin() {
  if (depth_++ > 0) return;
  beforeTransaction_ = unsaved_;
  pendingBeforeTransaction_ = unsavedPending_;
  rollbackAtEnd_ = false;
  // Writing in the background, the game is the store's one writer (it holds the data
  // directory's lock): what it reads, its own queued writes over the stored values, is what the
  // writer will find, and the writer takes the lock for the commit itself.
  if (writer_) return;
  // The write lock from here to the commit: what the transaction reads is the stored value, and
  // no other connection can change it before the new value is written (a read-modify-write).
  // Without it (a read-only store, a lock held too long) the writes still go together.
  inDbTransaction_ = !db_.readOnly() && Step(begin_);
  if (!inDbTransaction_ && !db_.readOnly()) {
    Log::Write("prefs: cannot lock \"" + db_.path() + "\" for a change: " + db_.ErrorMessage() +
               " (its writes still go together)");
  }
}

bool SqlitePrefs::Commit() {
  if (depth_ == 0) return Flush();
  if (--depth_ > 0) return true;
  if (rollbackAtEnd_) {
    EndDbTransaction();
    unsaved_ = std::move(beforeTransaction_);
    unsavedPending_ = std::move(pendingBeforeTransaction_);
    return false;
  }
  beforeTransaction_.clear();
  pendingBeforeTransaction_.clear();
  return Flush();
}

void SqlitePrefs::Rollback() {
  if (depth_ == 0) return;
  if (--depth_ > 0) {
    rollbackAtEnd_ = true;
    return;
  }
  EndDbTransaction();
  unsaved_ = std::move(beforeTransaction_);
  unsavedPending_ = std::move(pendingBeforeTransaction_);
  beforeTransaction_.clear();
  pendingBeforeTransaction_.clear();
}

void SqlitePrefs::EndDbTransaction() {
  if (inDbTransaction_ && !sqlite3_get_autocommit(db_.get())) Step(rollback_);
  inDbTransaction_ = false;
}

namespace {

using Values = std::map<std::string, int, std::less<>>;
using PendingValues = std::map<std::string, std::optional<int>, std::less<>>;

/// The statements one connection stores writes with.
struct Writing {
  SqliteDatabase& db;
  SqliteStatement& begin;
  SqliteStatement& set;
  SqliteStatement& setPending;
  SqliteStatement& clearPending;
  SqliteStatement& commit;
  SqliteStatement& rollback;
};

/// Stores `values` and `pending` in one transaction (already begun when `begun`); false, and
/// nothing stored, when it could not be.
bool StoreAll(Writing& w, bool begun, const Values& values, const PendingValues& pending) {
  if (w.db.readOnly()) return false;
  bool ok = begun || Step(w.begin);
  for (auto it = values.begin(); ok && it != values.end(); ++it) {
    SqliteStatement::Use use(w.set);
    BindKey(use.get(), it->first);
    sqlite3_bind_int(use.get(), 2, it->second);
    ok = sqlite3_step(use.get()) == SQLITE_DONE;
  }
  for (auto it = pending.begin(); ok && it != pending.end(); ++it) {
    SqliteStatement::Use use(it->second ? w.setPending : w.clearPending);
    BindKey(use.get(), it->first);
    if (it->second) sqlite3_bind_int(use.get(), 2, *it->second);
    ok = sqlite3_step(use.get()) == SQLITE_DONE;
  }
  return ok && Step(w.commit);
}

/// After StoreAll failed: gives the lock back, and says what was not stored (the log line) and
/// why (the player's notice).
void Refused(Writing& w, const Values& values, const PendingValues& pending, std::string& line,
             std::string& notice) {
  SqliteDatabase& db = w.db;
  // A store opened read-only is most often one on a full disk (the start could not make room).
  std::string file = db.path();
  if (file.starts_with("file:")) file = file.substr(5, file.find('?') - 5);
  const int code = !db.readOnly() ? db.ErrorCode() : NearlyFull(file) ? SQLITE_FULL : SQLITE_READONLY;
  const std::string why = db.readOnly() ? "opened read-only" : db.ErrorMessage();
  if (!sqlite3_get_autocommit(db.get())) Step(w.rollback);
  std::string keys;
  for (const auto& [k, v] : values) keys += (keys.empty() ? "" : ", ") + k + "=" + std::to_string(v);
  for (const auto& [k, v] : pending) {
    keys += (keys.empty() ? "pending " : ", pending ") + k + "=" + (v ? std::to_string(*v) : "none");
  }
  line = "prefs: cannot write " + keys + " to \"" + db.path() + "\": " + why +
         " (kept in memory, tried again at the next write)";
  notice = CannotSaveNotice(code, file, why);
}

}  // namespace

/// The writer thread's own connection to the store and its statements: only that thread uses
/// them once the store writes in the background.
struct SqlitePrefs::WriterSide {
  explicit WriterSide(const std::string& path)
      : db(path, SqliteDatabase::Mode::ReadWriteCreate),
        begin(Configure(db, SqliteDatabase::Mode::ReadWriteCreate), "BEGIN IMMEDIATE"),
        set(db, "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value"),
        setPending(db, "INSERT INTO pending(what, value) VALUES(?1, ?2) "
                       "ON CONFLICT(what) DO UPDATE SET value = excluded.value"),
        clearPending(db, "DELETE FROM pending WHERE what = ?1"),
        commit(db, "COMMIT"),
        rollback(db, "ROLLBACK") {}
  SqliteDatabase db;
  SqliteStatement begin, set, setPending, clearPending, commit, rollback;
  Writing writing{db, begin, set, setPending, clearPending, commit, rollback};
  bool lastFailed = false;  // the write before this one was not stored: no backup of it
};

bool SqlitePrefs::Flush() {
  const bool inTransaction = inDbTransaction_;
  inDbTransaction_ = false;
  if (unsaved_.empty() && unsavedPending_.empty()) {
    // A transaction that wrote nothing only gives its lock back.
    if (inTransaction && !sqlite3_get_autocommit(db_.get())) Step(commit_);
    return true;
  }
  if (writer_) {
    Queue();
    return true;
  }
  Writing w{db_, begin_, set_, setPending_, clearPending_, commit_, rollback_};
  if (StoreAll(w, inTransaction, unsaved_, unsavedPending_)) {
    unsaved_.clear();
    unsavedPending_.clear();
    if (troubled_) Log::Write("prefs: \"" + db_.path() + "\" stores again");
    troubled_ = false;
    return true;
  }
  std::string line, notice;
  Refused(w, unsaved_, unsavedPending_, line, notice);
  Log::Write(line);
  troubled_ = true;
  Notice::Post(notice);
  return false;
}

void SqlitePrefs::Queue() {
  // Every job carries every write not known to be stored, so a job that fails is tried again
  // with the next one, and a job that succeeds stores everything queued before it.
  const uint64_t job = ++posted_;
  writer_->Post([this, job, values = unsaved_, pending = unsavedPending_] {
    const bool ok = StoreAll(side_->writing, false, values, pending);
    side_->lastFailed = !ok;
    if (ok) {
      writer_->Reply([this, job] { StoredThrough(job); });
      return;
    }
    std::string line, notice;
    Refused(side_->writing, values, pending, line, notice);
    writer_->Reply([this, line, notice] {
      Log::Write(line);
      troubled_ = true;
      Notice::Post(notice);
    });
  });
}

void SqlitePrefs::StoredThrough(uint64_t job) {
  stored_ = std::max(stored_, job);
  // What was written after that job was queued stays until a later job stores it.
  for (auto it = unsaved_.begin(); it != unsaved_.end();) {
    it = queuedIn_[it->first] <= stored_ ? unsaved_.erase(it) : std::next(it);
  }
  for (auto it = unsavedPending_.begin(); it != unsavedPending_.end();) {
    it = pendingQueuedIn_[it->first] <= stored_ ? unsavedPending_.erase(it) : std::next(it);
  }
  if (troubled_) Log::Write("prefs: \"" + db_.path() + "\" stores again");
  troubled_ = false;
}

void SqlitePrefs::WriteInBackground(bool on) {
#ifndef __EMSCRIPTEN__
  if (on == (writer_ != nullptr)) return;
  if (!on) {
    Settle();
    writer_.reset();
    side_.reset();
    return;
  }
  // Only over a write-ahead log: the game's reads then never wait for the writer's commits.
  if (db_.readOnly() || depth_ > 0 || db_.QueryText("PRAGMA journal_mode") != "wal") return;
  try {
    side_ = std::make_unique<WriterSide>(db_.path());
  } catch (const StorageError& e) {
    Log::Write(std::string("prefs: writes stay in the frame: ") + e.what());
    return;
  }
  WaitForBackup();  // the writer makes the copies from now on
  writer_ = std::make_shared<StoreWriter>();
#else
  (void)on;
#endif
}

void SqlitePrefs::WriteInOrder(std::function<int()> write, std::function<void(int)> done) {
  if (!writer_) {
    done(write());
    return;
  }
  writer_->Post([this, write = std::move(write), done = std::move(done)] {
    const int error = write();
    side_->lastFailed = error != 0;
    writer_->Reply([done, error] { done(error); });
  });
}

void SqlitePrefs::Deliver() {
  if (writer_) writer_->Deliver();
}

void SqlitePrefs::Settle() {
  if (writer_) writer_->Settle();
  WaitForBackup();
}

std::optional<int> SqlitePrefs::Pending(std::string_view what) {
  Deliver();
  if (auto it = unsavedPending_.find(what); it != unsavedPending_.end()) return it->second;
  SqliteStatement::Use use(getPending_);
  BindKey(use.get(), what);
  // No table (a store opened read-only that never had one) is nothing pending.
  if (sqlite3_step(use.get()) != SQLITE_ROW) return std::nullopt;
  return ClampToInt(sqlite3_column_int64(use.get(), 0));
}

void SqlitePrefs::SetPending(std::string_view what, std::optional<int> value) {
  unsavedPending_[std::string(what)] = value;
  pendingQueuedIn_[std::string(what)] = posted_ + 1;
  if (depth_ == 0) Flush();
}

std::map<std::string, int> SqlitePrefs::All() {
  Deliver();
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
  for (const auto& [k, v] : unsaved_) out[k] = v;
  return out;
}

std::map<std::string, int> SqlitePrefs::ReadOnlyAll(const std::string& path) {
  auto db = SqliteDatabase::OpenForReading(path);
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db->get(), "SELECT key, value FROM prefs ORDER BY key", -1, &stmt, nullptr) != SQLITE_OK) {
    const std::string why = db->ErrorMessage();
    sqlite3_finalize(stmt);
    throw SqliteError("\"" + path + "\" is not a preference store: " + why, SQLITE_NOTADB);
  }
  std::map<std::string, int> out;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    out[std::string(k ? k : "", k ? size_t(sqlite3_column_bytes(stmt, 0)) : 0)] =
        ClampToInt(sqlite3_column_int64(stmt, 1));
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) db->Fail("cannot read");
  return out;
}

SqlitePrefs::~SqlitePrefs() {
  // Everything queued is written before the connections close.
  Settle();
  writer_.reset();
  side_.reset();
}

void SqlitePrefs::WaitForBackup() {
  if (backupThread_.joinable()) backupThread_.join();
  for (const std::string& line : backupLog_) Log::Write(line);
  backupLog_.clear();
}

void SqlitePrefs::Backup() {
  if (db_.readOnly()) return;
  if (writer_) {
    // After the writes queued before it, and only when the last of them was stored: a backup
    // holds only what is on disk.
    writer_->Post([this] {
      if (side_->lastFailed) return;
      std::vector<std::string> log;
      BackupFrom(side_->db.get(), log);
      if (!log.empty()) writer_->Reply([log] { for (const std::string& line : log) Log::Write(line); });
    });
    return;
  }
  if (!unsaved_.empty() || !unsavedPending_.empty()) return;
#ifndef __EMSCRIPTEN__
  if (background_) {
    WaitForBackup();  // one at a time (the one of the level before is long done)
    backupThread_ = std::thread([this] {
      // A connection of its own: the store's stays the game's, and WAL lets this one read the
      // last commit while the game writes on.
      sqlite3* source = nullptr;
      const std::string& path = db_.path();
      const int flags = SQLITE_OPEN_READWRITE | (path.starts_with("file:") ? SQLITE_OPEN_URI : 0);
      if (sqlite3_open_v2(path.c_str(), &source, flags, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(source, 2000);
        BackupFrom(source, backupLog_);
      } else {
        backupLog_.push_back("prefs: cannot back up \"" + path + "\": " +
                             (source ? sqlite3_errmsg(source) : "out of memory"));
      }
      sqlite3_close(source);
    });
    return;
  }
#endif
  std::vector<std::string> log;
  BackupFrom(db_.get(), log);
  for (const std::string& line : log) Log::Write(line);
}

namespace {

/// The first column of the first row of `sql` on `db` as text; `failed` when it could not run.
std::string QueryOn(sqlite3* db, const char* sql, bool& failed) {
  sqlite3_stmt* stmt = nullptr;
  std::string out;
  failed = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK;
  if (!failed) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      out = t ? t : "";
    }
    failed = rc != SQLITE_ROW && rc != SQLITE_DONE;
  }
  if (failed) out = sqlite3_errmsg(db);
  sqlite3_finalize(stmt);
  return out;
}

}  // namespace

void SqlitePrefs::BackupFrom(sqlite3* source, std::vector<std::string>& log) {
  const std::string target = BackupPath(db_.path());
  // Only a store worth restoring replaces the backup: an empty one (a start that lost its
  // store) or one that fails its check would destroy the progress the backup still holds.
  // Both read in one snapshot with the copy, so what was checked is what is copied.
  std::string refused;
  bool failed = false;
  const bool snapshot = sqlite3_exec(source, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (const std::string problem = QueryOn(source, "PRAGMA integrity_check(1)", failed); failed || problem != "ok") {
    refused = "the store fails its integrity check (" + problem + ")";
  } else if (const std::string count = QueryOn(source, "SELECT count(*) FROM prefs", failed);
             failed || count == "0") {
    refused = "the store holds no progress";
  } else if (std::string what; KindOf(target, &what) != FileKind::Missing && KindOf(target) != FileKind::Regular) {
    refused = what + " stands in its place";
  }
  if (!refused.empty()) {
    if (snapshot) sqlite3_exec(source, "COMMIT", nullptr, nullptr, nullptr);
    // Said once per store: a level end after another would repeat it.
    if (refused != backupRefused_) log.push_back("prefs: backup \"" + target + "\" not replaced: " + refused);
    backupRefused_ = refused;
    return;
  }
  backupRefused_.clear();
  const std::string tmp = target + ".tmp";
  std::remove(tmp.c_str());
  sqlite3* out = nullptr;
  bool ok = sqlite3_open_v2(tmp.c_str(), &out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
            SQLITE_OK;
  if (ok) {
    // One step copies every page; the copy is committed (and synced) when the step finishes.
    sqlite3_backup* b = sqlite3_backup_init(out, "main", source, "main");
    ok = b && sqlite3_backup_step(b, -1) == SQLITE_DONE;
    ok = sqlite3_backup_finish(b) == SQLITE_OK && ok;
    // The copy carries the store's WAL mode; a plain journal keeps the backup one file.
    ok = ok && sqlite3_exec(out, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  if (snapshot) sqlite3_exec(source, "COMMIT", nullptr, nullptr, nullptr);
  const std::string why = out ? sqlite3_errmsg(out) : "out of memory";
  ok = sqlite3_close(out) == SQLITE_OK && ok;
  if (ok && RenameDurably(tmp, target)) return;
  std::remove(tmp.c_str());
  log.push_back("prefs: cannot keep a backup in \"" + target + "\": " + (ok ? "cannot rename" : why));
}

}  // namespace bd
