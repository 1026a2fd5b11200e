#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backends/sqlite/SqliteDatabase.h"
#include "backends/sqlite/SqliteStatement.h"
#include "platform/analytics/Analytics.h"
#include "platform/storage/StoreWriter.h"

namespace bd {

/// Analytics that keeps events in an outbox table of an SQLite file, for `burrowdash events` to
/// export. Commits do not wait for the disk (a frame must not stall on a sync); the log still
/// survives a killed process. The outbox is bounded: past `maxEvents` rows the oldest go.
/// Progression never throws: a failure logs one line and the event is dropped.
/// Each event gets a random id and the install's id as it enters the outbox, so a delivery that is
/// repeated (the game killed between the server's answer and the removal) still counts once.
class SqliteAnalytics : public Analytics {
 public:
  static constexpr int kMaxEvents = 10000;

  /// Opens or creates the outbox at `path`, stamping events with `build` and a new session id;
  /// throws StorageError naming the path (e.g. when the file is not a database).
  static std::unique_ptr<SqliteAnalytics> Open(const std::string& path, std::string build,
                                               int maxEvents = kMaxEvents);
  /// Settles the writer it queues on (nothing queued is lost by closing).
  ~SqliteAnalytics() override;

  /// Makes every later write a job for `writer` (the preference store's thread, shared): an
  /// event's insert, the outbox emptied when sharing goes off. The frame only queues them, in
  /// order; OnChange is then called at the writer's Deliver, still on the game's thread. Null
  /// writes in the frame again. Not in the browser, which has no threads.
  void WriteOn(std::shared_ptr<StoreWriter> writer);
  /// Every event in the outbox at `path`, oldest first; empty (and nothing created) when the file
  /// does not exist. Nothing is written to it or beside it. Throws StorageError naming the path
  /// when it cannot be read: not a file, empty, not an outbox, damaged.
  static std::vector<ProgressionEvent> ReadAll(const std::string& path);

  void Initialize() override { initialized_ = true; }
  /// Records the event whether or not Initialize was called: events sent early are kept.
  void Progression(ProgressionStatus status, std::string_view progression,
                   std::optional<int> score = std::nullopt) override;

  /// Off empties the outbox and records nothing until it is on again.
  void SetSharing(bool on) override;
  /// The install id stamped on the events from now on (the stored one unless told otherwise).
  void SetInstall(std::string install) { install_ = std::move(install); }
  /// The install's anonymous id: 16 hex digits, random, drawn once and kept in this file beside
  /// the outbox (not among the preferences, which are the player's progress: every tool that
  /// shows or compares progress would show it). Turning sharing off draws a new one, so that what
  /// is sent after can't be tied to what was sent before.
  const std::string& install() const { return install_; }
  /// The install id kept in the outbox at `path` ("" when none); reads without writing.
  static std::string ReadInstall(const std::string& path);
  /// Called on the game's thread after each event is stored and after each SetSharing, with the
  /// choice in force (the sender's wake-up).
  void OnChange(std::function<void(bool sharing)> f) { onChange_ = std::move(f); }
  const std::string& path() const { return db_.path(); }
  /// The outbox read through this object's own connection, for a sender on the game's thread
  /// (the page's: no threads, and one connection per file). It must not outlive this object.
  std::unique_ptr<AnalyticsOutbox> OutboxOnThisConnection();

  bool initialized() const { return initialized_; }
  /// "ok" when SQLite's integrity check passes.
  std::string IntegrityProblem() { return db_.IntegrityProblem(); }
  /// 16 lowercase hex digits, drawn once per object from the system's entropy.
  const std::string& session() const { return session_; }

 private:
  SqliteAnalytics(const std::string& path, std::string build, int maxEvents);

  // Declared before the statements so that they are finalised before it closes.
  SqliteDatabase db_;
  SqliteStatement begin_;
  SqliteStatement insert_;
  SqliteStatement trim_;
  SqliteStatement commit_;
  SqliteStatement rollback_;
  SqliteStatement clear_;
  std::string build_;
  std::string session_;
  std::string install_;
  std::function<void(bool)> onChange_;
  int maxEvents_;
  bool initialized_ = false;
  std::shared_ptr<StoreWriter> writer_;
  /// The insert and the trim of one event; false (one log line) when it could not be stored.
  bool Insert(ProgressionStatus status, const std::string& progression, std::optional<int> score,
              double time, const std::string& id, const std::string& install);
  /// Empties the outbox and stores `freshInstall` as the install id; false (logged) on failure.
  bool Clear(const std::string& freshInstall);
};

/// The sender's own connection to an outbox (on its thread; WAL lets the game keep writing):
/// the oldest events in order, removed only once delivered.
class SqliteOutbox : public AnalyticsOutbox {
 public:
  /// Opens the outbox at `path` (made by SqliteAnalytics); throws StorageError naming the path
  /// when it is not one.
  explicit SqliteOutbox(const std::string& path);
  /// The outbox on a connection the caller keeps open (the game's own), which must outlive this.
  explicit SqliteOutbox(SqliteDatabase& connection);
  /// Up to `limit` of the oldest events. Throws StorageError when the outbox cannot be read.
  std::vector<Entry> Oldest(int limit) override;
  /// Removes every event up to and including `row` (a delivered batch; newer events stay).
  void RemoveThrough(int64_t row) override;
  int Count() override;

  /// What a sender is handed to open the outbox at `path` on its own thread.
  static OpenAnalyticsOutbox At(std::string path);

 private:
  std::unique_ptr<SqliteDatabase> own_;  ///< null on a borrowed connection
  SqliteDatabase& db_;
};

}  // namespace bd
