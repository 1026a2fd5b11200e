#include "backends/sqlite/SqliteAnalytics.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <random>

#include "platform/core/Errors.h"
#include "platform/core/Log.h"

namespace bd {

namespace {

std::string ColumnText(sqlite3_stmt* stmt, int col) {
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
  return t ? std::string(t, size_t(sqlite3_column_bytes(stmt, col))) : std::string();
}

// The event of a row whose columns from `at` are time, session, build, status, progression,
// score, event id and install, the status already read.
ProgressionEvent EventAt(sqlite3_stmt* s, int at, ProgressionStatus status) {
  ProgressionEvent e;
  e.time = sqlite3_column_double(s, at);
  e.session = ColumnText(s, at + 1);
  e.build = ColumnText(s, at + 2);
  e.status = status;
  e.progression = ColumnText(s, at + 4);
  if (sqlite3_column_type(s, at + 5) != SQLITE_NULL) e.score = sqlite3_column_int(s, at + 5);
  e.id = ColumnText(s, at + 6);
  e.install = ColumnText(s, at + 7);
  return e;
}

SqliteDatabase& Configure(SqliteDatabase& db) {
  db.SetBusyTimeout(3000);
  // WAL with NORMAL syncs only at checkpoints: an insert costs no fsync, and a killed process
  // still keeps every commit (only a power cut can drop the last few events, which is acceptable
  // for analytics).
  db.QueryText("PRAGMA journal_mode=WAL");
  db.Exec("PRAGMA synchronous=NORMAL");
  db.Exec(
      "CREATE TABLE IF NOT EXISTS outbox("
      "id INTEGER PRIMARY KEY AUTOINCREMENT, time REAL NOT NULL, session TEXT NOT NULL, "
      "build TEXT NOT NULL, status TEXT NOT NULL, progression TEXT NOT NULL, score INTEGER NULL, "
      "event_id TEXT NOT NULL DEFAULT '', install TEXT NOT NULL DEFAULT '')");
  // An outbox from before events had ids: the waiting ones get theirs now, once, so that they
  // too count once however often they are delivered.
  bool hasId = false;
  {
    SqliteStatement columns(db, "PRAGMA table_info(outbox)");
    SqliteStatement::Use use(columns);
    while (sqlite3_step(use.get()) == SQLITE_ROW) {
      if (ColumnText(use.get(), 1) == "event_id") hasId = true;
    }
  }
  if (!hasId) {
    db.Exec("ALTER TABLE outbox ADD COLUMN event_id TEXT NOT NULL DEFAULT ''");
    db.Exec("ALTER TABLE outbox ADD COLUMN install TEXT NOT NULL DEFAULT ''");
  }
  db.Exec("UPDATE outbox SET event_id = lower(hex(randomblob(16))) WHERE event_id = ''");
  db.Exec("CREATE TABLE IF NOT EXISTS install(id TEXT NOT NULL)");
  db.Exec("INSERT INTO install(id) SELECT lower(hex(randomblob(8))) WHERE NOT EXISTS (SELECT 1 FROM install)");
  return db;
}

std::string NewSessionId() {
  // The system's entropy, not the game's generator: a seeded run must not repeat session ids.
  std::random_device rd;
  const uint64_t v = (uint64_t(rd()) << 32) ^ uint64_t(rd());
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

double NowSeconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::optional<ProgressionStatus> ParseStatus(std::string_view s) {
  for (auto st : {ProgressionStatus::Start, ProgressionStatus::Fail, ProgressionStatus::Complete}) {
    if (ToString(st) == s) return st;
  }
  return std::nullopt;
}

void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

}  // namespace

SqliteAnalytics::SqliteAnalytics(const std::string& path, std::string build, int maxEvents)
    : db_(path, SqliteDatabase::Mode::ReadWriteCreate),
      begin_(Configure(db_), "BEGIN IMMEDIATE"),
      insert_(db_,
              "INSERT INTO outbox(time, session, build, status, progression, score, event_id, install) "
              "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"),
      trim_(db_, "DELETE FROM outbox WHERE id <= ?1"),
      commit_(db_, "COMMIT"),
      rollback_(db_, "ROLLBACK"),
      clear_(db_, "DELETE FROM outbox"),
      build_(std::move(build)),
      session_(NewSessionId()),
      install_(db_.QueryText("SELECT id FROM install LIMIT 1")),
      maxEvents_(maxEvents < 1 ? 1 : maxEvents) {}

std::string SqliteAnalytics::ReadInstall(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  auto db = SqliteDatabase::OpenForReading(path);
  sqlite3_stmt* probe = nullptr;
  const bool has = sqlite3_prepare_v2(db->get(), "SELECT id FROM install", -1, &probe, nullptr) == SQLITE_OK;
  sqlite3_finalize(probe);
  return has ? db->QueryText("SELECT id FROM install LIMIT 1") : std::string();
}

std::unique_ptr<SqliteAnalytics> SqliteAnalytics::Open(const std::string& path, std::string build,
                                                       int maxEvents) {
  return std::unique_ptr<SqliteAnalytics>(new SqliteAnalytics(path, std::move(build), maxEvents));
}

SqliteAnalytics::~SqliteAnalytics() {
  if (writer_) writer_->Settle();
}

void SqliteAnalytics::WriteOn(std::shared_ptr<StoreWriter> writer) {
#ifndef __EMSCRIPTEN__
  if (writer_) writer_->Settle();
  writer_ = std::move(writer);
#else
  (void)writer;
#endif
}

void SqliteAnalytics::Progression(ProgressionStatus status, std::string_view progression,
                                  std::optional<int> score) {
  if (!sharing_) return;
  // What the event says is taken now (its time, the install it belongs to); only the storing
  // waits for the writer.
  const double time = NowSeconds();
  std::string id = RandomHex(16);
  if (writer_) {
    writer_->Post([this, status, what = std::string(progression), score, time, id = std::move(id),
                   install = install_] {
      if (Insert(status, what, score, time, id, install)) {
        writer_->Reply([this] {
          if (onChange_) onChange_(true);
        });
      }
    });
    return;
  }
  if (Insert(status, std::string(progression), score, time, id, install_) && onChange_) onChange_(true);
}

bool SqliteAnalytics::Insert(ProgressionStatus status, const std::string& progression, std::optional<int> score,
                             double time, const std::string& id, const std::string& install) {
  auto step = [](SqliteStatement& s) {
    SqliteStatement::Use use(s);
    return sqlite3_step(use.get()) == SQLITE_DONE;
  };

  // The insert and the trim share one transaction, so the outbox never holds more than the bound
  // even for a moment another reader could see.
  bool ok = step(begin_);
  if (ok) {
    SqliteStatement::Use use(insert_);
    sqlite3_bind_double(use.get(), 1, time);
    BindText(use.get(), 2, session_);
    BindText(use.get(), 3, build_);
    BindText(use.get(), 4, ToString(status));
    BindText(use.get(), 5, progression);
    if (score) {
      sqlite3_bind_int(use.get(), 6, *score);
    } else {
      sqlite3_bind_null(use.get(), 6);
    }
    BindText(use.get(), 7, id);
    BindText(use.get(), 8, install);
    ok = sqlite3_step(use.get()) == SQLITE_DONE;
  }
  if (ok) {
    // AUTOINCREMENT ids only grow, so every id but the newest maxEvents_ is at most this.
    const sqlite3_int64 oldestKept = sqlite3_last_insert_rowid(db_.get()) - maxEvents_ + 1;
    if (oldestKept > 1) {
      SqliteStatement::Use use(trim_);
      sqlite3_bind_int64(use.get(), 1, oldestKept - 1);
      ok = sqlite3_step(use.get()) == SQLITE_DONE;
    }
  }
  if (ok) ok = step(commit_);
  if (!ok) {
    // Keep the message before the rollback replaces it.
    const std::string why = db_.ErrorMessage();
    if (!sqlite3_get_autocommit(db_.get())) step(rollback_);
    Log::Write("analytics: cannot record \"" + progression + "\" in \"" + db_.path() + "\": " + why);
  }
  return ok;
}

void SqliteAnalytics::SetSharing(bool on) {
  sharing_ = on;
  // The sender first, so that it drops a post in flight before the outbox is emptied under it.
  if (onChange_) onChange_(on);
  if (on) return;
  // The events after this belong to a new install id, drawn now.
  const std::string fresh = RandomHex(8);
  if (writer_) {
    // Queued behind the events before it, so that they are emptied out with the rest.
    install_ = fresh;
    writer_->Post([this, fresh] { Clear(fresh); });
    return;
  }
  if (Clear(fresh)) install_ = fresh;
}

bool SqliteAnalytics::Clear(const std::string& fresh) {
  SqliteStatement::Use use(clear_);
  if (sqlite3_step(use.get()) != SQLITE_DONE) {
    Log::Write("analytics: cannot empty the outbox \"" + db_.path() + "\": " + db_.ErrorMessage());
    return false;
  }
  try {
    db_.Exec(("UPDATE install SET id = '" + fresh + "'").c_str());
    return true;
  } catch (const StorageError& e) {
    Log::Write(std::string("analytics: cannot draw a new install id: ") + e.what());
    return false;
  }
}

std::vector<ProgressionEvent> SqliteAnalytics::ReadAll(const std::string& path) {
  // Asked first, because even a read-only open would report a missing file only as "cannot open".
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) return {};

  // Read without writing a byte: a damaged, empty or foreign outbox is told, never changed.
  auto opened = SqliteDatabase::OpenForReading(path);
  SqliteDatabase& db = *opened;
  sqlite3_stmt* probe = nullptr;
  const bool isOutbox = sqlite3_prepare_v2(db.get(), "SELECT id FROM outbox", -1, &probe, nullptr) == SQLITE_OK;
  sqlite3_finalize(probe);
  if (!isOutbox) throw SqliteError("\"" + path + "\" is not an analytics outbox: " + db.ErrorMessage(), SQLITE_NOTADB);
  // An outbox of an older build has no ids yet (the game's next start gives them): shown empty.
  sqlite3_stmt* probeIds = nullptr;
  const bool hasIds =
      sqlite3_prepare_v2(db.get(), "SELECT event_id, install FROM outbox", -1, &probeIds, nullptr) == SQLITE_OK;
  sqlite3_finalize(probeIds);
  SqliteStatement select(db, hasIds ? "SELECT time, session, build, status, progression, score, event_id, install "
                                      "FROM outbox ORDER BY id"
                                    : "SELECT time, session, build, status, progression, score, '', '' "
                                      "FROM outbox ORDER BY id");
  std::vector<ProgressionEvent> events;
  SqliteStatement::Use use(select);
  int rc;
  while ((rc = sqlite3_step(use.get())) == SQLITE_ROW) {
    sqlite3_stmt* s = use.get();
    // A status this build does not know can only come from an edited file; skip the row rather
    // than export a guess.
    const auto status = ParseStatus(ColumnText(s, 3));
    if (!status) continue;
    events.push_back(EventAt(s, 0, *status));
  }
  if (rc != SQLITE_DONE) db.Fail("cannot read events from");
  return events;
}

SqliteOutbox::SqliteOutbox(const std::string& path)
    : own_(std::make_unique<SqliteDatabase>(path, SqliteDatabase::Mode::ReadWriteCreate)), db_(*own_) {
  // The game made (and converted) the outbox before the sender started: no schema work here,
  // which would take the write lock the game's next event waits for.
  db_.SetBusyTimeout(10000);
  db_.QueryText("SELECT count(*) FROM outbox");
}

SqliteOutbox::SqliteOutbox(SqliteDatabase& connection) : db_(connection) {}

std::unique_ptr<AnalyticsOutbox> SqliteAnalytics::OutboxOnThisConnection() {
  return std::make_unique<SqliteOutbox>(db_);
}

OpenAnalyticsOutbox SqliteOutbox::At(std::string path) {
  return [path = std::move(path)]() -> std::unique_ptr<AnalyticsOutbox> { return std::make_unique<SqliteOutbox>(path); };
}

std::vector<SqliteOutbox::Entry> SqliteOutbox::Oldest(int limit) {
  SqliteStatement select(db_,
                         "SELECT id, time, session, build, status, progression, score, event_id, install "
                         "FROM outbox ORDER BY id LIMIT ?1");
  SqliteStatement::Use use(select);
  sqlite3_bind_int(use.get(), 1, limit);
  std::vector<Entry> out;
  int rc;
  while ((rc = sqlite3_step(use.get())) == SQLITE_ROW) {
    sqlite3_stmt* s = use.get();
    Entry en;
    en.row = sqlite3_column_int64(s, 0);
    // A status this build does not know is sent as it is not: the row still goes (removed with
    // its batch) so that it cannot block the outbox.
    en.event = EventAt(s, 1, ParseStatus(ColumnText(s, 4)).value_or(ProgressionStatus::Start));
    out.push_back(std::move(en));
  }
  if (rc != SQLITE_DONE) db_.Fail("cannot read events from");
  return out;
}

void SqliteOutbox::RemoveThrough(int64_t row) {
  SqliteStatement remove(db_, "DELETE FROM outbox WHERE id <= ?1");
  SqliteStatement::Use use(remove);
  sqlite3_bind_int64(use.get(), 1, row);
  if (sqlite3_step(use.get()) != SQLITE_DONE) db_.Fail("cannot remove delivered events from");
}

int SqliteOutbox::Count() {
  return std::stoi(db_.QueryText("SELECT count(*) FROM outbox"));
}

}  // namespace bd
