#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "backends/sqlite/SqliteDatabase.h"
#include "backends/sqlite/SqliteStatement.h"
#include "platform/storage/Prefs.h"
#include "platform/storage/StoreWriter.h"

namespace bd {

/// Preferences in an SQLite file, table prefs(key, value), and what is pending beside them in
/// table pending(what, value). Every SetInt outside a transaction is its own transaction,
/// committed and synced before it returns; a transaction (Begin ... Commit) holds the store's
/// write lock from Begin, so what it reads is what is stored and nobody writes in between, and
/// its writes are committed as one: a killed process keeps every write it finished and never
/// half a purchase. Reads and writes never throw. A write that cannot be stored (a
/// full disk, a read-only store) is kept in memory, read back as written, and tried again with
/// the next write; the first such failure posts a notice to the player.
class SqlitePrefs : public Prefs {
 public:
  /// Opens or creates the store at `path`; throws SqliteError naming the path (e.g. when the
  /// file is not a database). `mode` ReadOnly opens an existing store that cannot be written
  /// (a nearly full disk): every write then stays in memory.
  static std::unique_ptr<SqlitePrefs> Open(const std::string& path,
                                           SqliteDatabase::Mode mode = SqliteDatabase::Mode::ReadWriteCreate);

  int GetInt(std::string_view key) override;
  void SetInt(std::string_view key, int value) override;
  bool HasKey(std::string_view key) override;
  std::map<std::string, int> All() override;
  void Begin() override;
  bool Commit() override;
  void Rollback() override;
  /// Copies the committed store to BackupPath(path) (written beside it, then renamed into
  /// place). Skipped while writes wait to be stored: a backup holds only what is on disk; and
  /// refused (one log line) for a store that fails its integrity check or holds no key, and
  /// when something other than a file (a directory) stands where the backup goes.
  void Backup() override;
  /// Makes every later Backup run on a thread of its own, with a connection of its own, so the
  /// frame that ends a level does not wait for the copy (an integrity check, a whole copy of the
  /// store and its syncs). What it copies is a committed state of the store, as before; a kill
  /// during it leaves the previous backup, as before. One runs at a time: the next Backup, and
  /// the store's closing, wait for the one before. Not in the browser, which has no threads.
  void BackUpInBackground(bool on) { background_ = on; }
  /// Waits for a backup running on its thread, and writes its log lines.
  void WaitForBackup();
  /// Makes every later write a job for a writer thread with a connection of its own, so that no
  /// frame waits for a commit (SQLite's work and its syncs): SetInt, a transaction's Commit and
  /// SetPending queue their writes and return, reads give them back at once, and the writer
  /// stores them in the same units (a purchase, a level end's diamonds and what they owe) and in
  /// the order they were made, the save file's write (WriteInOrder) and the backups among them.
  /// A write the writer cannot store stays in memory and goes again with the next, as in the
  /// frame. Only for the data directory's one writer (it holds the lock): a transaction then
  /// takes no lock of its own, because nobody else writes what it read; the writer takes it for
  /// the commit. A kill before the writer is done loses what it had not stored yet (the last
  /// write, a few milliseconds' worth), never a unit by halves nor anything stored before.
  /// Needs a write-ahead log (the game's reads never wait for the writer); not in the browser.
  void WriteInBackground(bool on);
  bool writesInBackground() const { return writer_ != nullptr; }
  void WriteInOrder(std::function<int()> write, std::function<void(int)> done) override;
  void Deliver() override;
  /// Waits until the writer has stored everything queued (and for a backup on its thread).
  void Settle() override;
  /// The thread the store writes on (null in the frame), which the analytics outbox shares.
  std::shared_ptr<StoreWriter> writer() const { return writer_; }
  ~SqlitePrefs() override;
  std::optional<int> Pending(std::string_view what) override;
  void SetPending(std::string_view what, std::optional<int> value) override;

  /// Every key and value of the store at `path`, read without writing anything to it or beside
  /// it (no log mode switched, no table made): for the command-line tools. Throws StorageError
  /// with a message for the player when the file is missing, not a regular file, empty, not a
  /// preference store, damaged or unreadable.
  static std::map<std::string, int> ReadOnlyAll(const std::string& path);

  /// "ok" when SQLite's integrity check passes.
  std::string IntegrityProblem() { return db_.IntegrityProblem(); }
  /// Writes that are not on disk yet (failed, or inside an open transaction).
  size_t unsavedCount() const { return unsaved_.size() + unsavedPending_.size(); }
  const std::string& path() const { return db_.path(); }

  static std::string BackupPath(const std::string& path) { return path + ".bak"; }

 private:
  SqlitePrefs(const std::string& path, SqliteDatabase::Mode mode);
  /// Stores every unsaved write in one transaction; false (and they stay unsaved) on failure.
  bool Flush();
  /// Gives back the write lock that Begin took, storing nothing.
  void EndDbTransaction();
  std::optional<int> Stored(std::string_view key, bool& found);
  /// Queues every write not stored yet for the writer.
  void Queue();
  /// The writer stored every job up to `job`: their writes need not be kept any more.
  void StoredThrough(uint64_t job);

  // Declared before the statements so that they are finalised before it closes.
  SqliteDatabase db_;
  SqliteStatement get_;
  SqliteStatement set_;
  SqliteStatement all_;
  SqliteStatement getPending_;
  SqliteStatement setPending_;
  SqliteStatement clearPending_;
  SqliteStatement begin_;
  SqliteStatement commit_;
  SqliteStatement rollback_;
  std::map<std::string, int, std::less<>> unsaved_;
  std::map<std::string, int, std::less<>> beforeTransaction_;
  // Pending entries not stored yet; nullopt is a removal.
  std::map<std::string, std::optional<int>, std::less<>> unsavedPending_;
  std::map<std::string, std::optional<int>, std::less<>> pendingBeforeTransaction_;
  int depth_ = 0;
  bool inDbTransaction_ = false;  // Begin took the write lock
  bool rollbackAtEnd_ = false;
  bool troubled_ = false;
  /// The backup itself, copying the committed store from `source` (the store's own connection,
  /// or the backup thread's); its log lines go to `log`.
  void BackupFrom(sqlite3* source, std::vector<std::string>& log);

  // Writing in the background: the job that last carried each unsaved write, the last job queued
  // and the last one known to be stored.
  std::map<std::string, uint64_t, std::less<>> queuedIn_;
  std::map<std::string, uint64_t, std::less<>> pendingQueuedIn_;
  uint64_t posted_ = 0;
  uint64_t stored_ = 0;
  struct WriterSide;
  std::unique_ptr<WriterSide> side_;
  std::shared_ptr<StoreWriter> writer_;

  std::string backupRefused_;  // why the last backup was not kept, said once
  bool background_ = false;
  std::thread backupThread_;
  std::vector<std::string> backupLog_;  // the thread's lines, written once it is joined
};

/// The notice for a write to `path` that SQLite refused with `code` ("Progress can't be saved:
/// ..."); an I/O error on a nearly full disk is a full disk.
std::string CannotSaveNotice(int sqliteCode, const std::string& path, const std::string& detail);

}  // namespace bd
