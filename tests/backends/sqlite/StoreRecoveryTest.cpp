#include "backends/sqlite/StoreRecovery.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "backends/sqlite/SqliteAnalytics.h"
#include "backends/sqlite/SqlitePrefs.h"
#include "platform/core/Log.h"
#include "platform/core/Notice.h"
#include "support/DriverScript.h"
#include "support/TempDir.h"

namespace bd {
namespace {

namespace fs = std::filesystem;

// Lists the files in `dir` that were moved aside for `name`. Write-ahead logs moved along with a
// store are left out, so that one damaged store counts as one entry.
std::vector<std::string> Aside(const std::string& dir, const std::string& name) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string f = e.path().filename().string();
    if (f.starts_with(name + ".damaged-") && !f.ends_with("-wal")) out.push_back(f);
  }
  return out;
}

// `keep` is the fraction of the file that stays: 0.5 cuts 8192 bytes to 4096.
void Truncate(const std::string& path, double keep) { fs::resize_file(path, uintmax_t(fs::file_size(path) * keep)); }

// Opening for both input and output keeps the existing content, so only the bytes from `at`
// onwards change. The file must already exist.
void Overwrite(const std::string& path, size_t at, const std::string& bytes) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(std::streamoff(at));
  f.write(bytes.data(), std::streamsize(bytes.size()));
}

struct Damage {
  const char* what;
  std::function<void(const std::string& path)> apply;
};

// Every kind of damage the store met in the field, and a few more: each leaves a file SQLite
// refuses or whose integrity check fails.
const std::vector<Damage>& Damages() {
  // The offset 4096 + 8 falls in the second page at SQLite's default page size, just past an
  // 8-byte page header. The file header on the first page stays intact, so this damage is not
  // visible from the header alone.
  static const std::vector<Damage> damages = {
      {"garbage", [](const std::string& p) { std::ofstream(p, std::ios::trunc) << std::string(9000, 'x'); }},
      {"truncated to half", [](const std::string& p) { Truncate(p, 0.5); }},
      {"truncated to 100 bytes", [](const std::string& p) { fs::resize_file(p, 100); }},
      {"empty", [](const std::string& p) { fs::resize_file(p, 0); }},
      {"header overwritten", [](const std::string& p) { Overwrite(p, 0, "not a database at all!"); }},
      {"a table page overwritten", [](const std::string& p) { Overwrite(p, 4096 + 8, std::string(200, '\xff')); }},
  };
  return damages;
}

// A store written and closed (its log checkpointed), with a backup taken at `backupDiamonds`.
void MakeStore(const std::string& path, int backupDiamonds, int lastDiamonds, bool backup) {
  // The value set after the backup makes the two copies tell themselves apart: with 900 and 950,
  // reading 900 later proves that the backup was used. The connection closes on return, so callers
  // can then damage the file.
  auto prefs = SqlitePrefs::Open(path);
  prefs->SetInt("Kicklvl", 3);
  prefs->SetInt("Diamsus", backupDiamonds);
  prefs->SetInt("VOLax", 1);
  if (backup) prefs->Backup();
  prefs->SetInt("Diamsus", lastDiamonds);
}

TEST(StoreRecoveryTest, ADamagedStoreIsMovedAsideAndRestoredFromItsBackup) {
  for (const Damage& d : Damages()) {
    SCOPED_TRACE(d.what);
    Notice::Reset();
    bdtest::TempDir dir;
    const std::string path = dir.File("prefs.db");
    MakeStore(path, 900, 950, true);
    d.apply(path);

    LogCapture log;
    std::unique_ptr<Prefs> prefs;
    ASSERT_NO_THROW(prefs = OpenPrefsRecovering(path));
    // The newest backup: the write after it is what the damage cost.
    EXPECT_EQ(prefs->All(), (std::map<std::string, int>{{"Diamsus", 900}, {"Kicklvl", 3}, {"VOLax", 1}}));
    EXPECT_EQ(Aside(dir.path(), "prefs.db").size(), 1u) << "the damaged file is kept for diagnosis";
    EXPECT_TRUE(log.ContainsPrefix("prefs: \"" + path + "\" is damaged (")) << (log.lines().empty() ? "" : log.lines()[0]);
    EXPECT_EQ(Notice::Take(), "Your progress was restored from the backup");
    // The restored store is a working one: it takes writes and survives a reopen.
    prefs->SetInt("Diamsus", 1000);
    // Closed first, so that the value is read from the file by a new connection and not from the
    // old object's memory.
    prefs.reset();
    EXPECT_EQ(SqlitePrefs::Open(path)->GetInt("Diamsus"), 1000);
  }
  Notice::Reset();
}

TEST(StoreRecoveryTest, WithoutAnIntactBackupTheStoreStartsAfresh) {
  for (const bool damagedBackup : {false, true}) {
    SCOPED_TRACE(damagedBackup ? "the backup is damaged too" : "no backup");
    Notice::Reset();
    bdtest::TempDir dir;
    const std::string path = dir.File("prefs.db");
    // The flag serves twice: when false no backup is made at all, and when true one is made and
    // then ruined on the next line.
    MakeStore(path, 900, 950, damagedBackup);
    if (damagedBackup) Overwrite(SqlitePrefs::BackupPath(path), 0, "garbage garbage garbage");
    // The 23 bytes cover the whole 16-byte string with which every SQLite database begins, so the
    // file is no longer recognised as one.
    Overwrite(path, 0, "garbage garbage garbage");
    std::unique_ptr<Prefs> prefs;
    ASSERT_NO_THROW(prefs = OpenPrefsRecovering(path));
    EXPECT_TRUE(prefs->All().empty());
    EXPECT_EQ(Notice::Take(), "Your progress could not be restored");
    EXPECT_EQ(Aside(dir.path(), "prefs.db").size(), 1u);
  }
  Notice::Reset();
}

TEST(StoreRecoveryTest, AnIntactStoreIsLeftAloneAndAnEmptyOneWithoutBackupIsFresh) {
  Notice::Reset();
  bdtest::TempDir dir;
  const std::string path = dir.File("prefs.db");
  MakeStore(path, 900, 950, true);
  // 950 is the live value and 900 the one in the backup, so this fails if an intact store is
  // needlessly replaced by its backup.
  EXPECT_EQ(OpenPrefsRecovering(path)->GetInt("Diamsus"), 950);
  EXPECT_EQ(Notice::Take(), "");
  EXPECT_TRUE(Aside(dir.path(), "prefs.db").empty());

  // A file of zero bytes is ambiguous. With a backup beside it, as in the "empty" damage above, it
  // is treated as a loss and restored; without one it is simply a new store, and the player is
  // told nothing.
  const std::string empty = dir.File("empty.db");
  std::ofstream(empty).close();
  EXPECT_TRUE(OpenPrefsRecovering(empty)->All().empty());
  EXPECT_EQ(Notice::Take(), "");
}

TEST(StoreRecoveryTest, ADamagedOutboxIsMovedAsideAndStartedAfresh) {
  for (const Damage& d : Damages()) {
    SCOPED_TRACE(d.what);
    bdtest::TempDir dir;
    const std::string path = dir.File("analytics.db");
    {
      auto a = SqliteAnalytics::Open(path, "test");
      for (int i = 0; i < 200; ++i) a->Progression(ProgressionStatus::Start, "Level " + std::to_string(i));
    }
    d.apply(path);
    LogCapture log;
    std::unique_ptr<Analytics> a;
    ASSERT_NO_THROW(a = OpenAnalyticsRecovering(path, "test"));
    a->Progression(ProgressionStatus::Complete, "Level 1", 5);
    // Releases the outbox before it is read back through the file.
    a.reset();
    const auto events = SqliteAnalytics::ReadAll(path);
    // This case leaves the loop body early because the checks for a moved file and a log line do
    // not apply to it.
    if (std::string(d.what) == "empty") {
      // An empty outbox is a valid, empty database: nothing to move aside.
      EXPECT_EQ(events.size(), 1u);
      continue;
    }
    // Only the event recorded after recovery is there; none of the 200 earlier ones is carried
    // over.
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(Aside(dir.path(), "analytics.db").size(), 1u);
    EXPECT_TRUE(log.ContainsPrefix("analytics: "));
  }
}

// The game itself, as the player launches it: damaged stores used to make every launch exit 1
// ("file is not a database") until the player found and deleted the file.
TEST(StoreRecoveryTest, TheGameStartsOverDamagedStoresAndSaysWhatItDid) {
  bdtest::TempDir dir;
  const std::string data = dir.File("data");
  fs::create_directories(data);
  MakeStore(data + "/prefs.db", 1200, 1300, true);
  // Replaces the whole content of the store but leaves its backup file untouched, so there is
  // something to restore.
  std::ofstream(data + "/prefs.db", std::ios::trunc) << std::string(5000, 'g');
  std::ofstream(data + "/analytics.db", std::ios::trunc) << std::string(5000, 'g');
  // The script has the game print the notice text and the stored preferences, which the checks
  // below look for in its output.
  std::ofstream(dir.File("script.txt")) << "frames 2\ntext Notice\nprefs\nquit\n";
  const bdtest::ProgramRun run = bdtest::RunBurrowdash("--headless --seed 3 --data-dir " + data + " --log " +
                                                       dir.File("log.txt") + " --script " + dir.File("script.txt"));
  const std::string& out = run.out;
  ASSERT_NE(run.status, -1) << out;
  EXPECT_EQ(run.status, 0) << out;
  EXPECT_NE(out.find("Your progress was restored from the backup\n"), std::string::npos) << out;
  // 1200 is the value at the time of the backup; the later 1300 was lost with the damaged file.
  EXPECT_NE(out.find("\"Diamsus\":1200"), std::string::npos) << out;
  std::ifstream logFile(dir.File("log.txt"));
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("notice: Your progress was restored from the backup"), std::string::npos) << log;
  EXPECT_NE(log.find("analytics: "), std::string::npos) << log;
  EXPECT_EQ(Aside(data, "prefs.db").size(), 1u);
  EXPECT_EQ(Aside(data, "analytics.db").size(), 1u);
}

const std::map<std::string, int> kBackedUp = {{"Diamsus", 900}, {"Kicklvl", 3}, {"VOLax", 1}};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A store left as a restore copied straight into it leaves it when killed midway: the file with
// pages of the copy and a hot journal that rolls it back to nothing.
void LeaveHotJournal(const std::string& path) {
  fs::remove(path);
  const pid_t pid = ::fork();
  if (pid == 0) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "PRAGMA cache_size=1; BEGIN; CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER);"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                     "INSERT INTO prefs SELECT 'key' || i, i FROM n;", nullptr, nullptr, nullptr);
    ::_exit(0);  // no commit: the journal stays hot
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_GT(fs::file_size(path + "-journal"), 0u);
  ASSERT_GT(fs::file_size(path), 0u);
}

// The states a start killed during a restore leaves, and those an older game's cut-short restore
// or a lost file leave: each next start ends with the backup's progress, without a word missing.
TEST(StoreRecoveryTest, ARestoreCutShortOrAStoreLostBesideItsBackupIsRestoredAtTheNextStart) {
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> leave;
  };
  const auto marker = [](const std::string& p) { std::ofstream(p + ".restoring") << "restoring\n"; };
  const Case cases[] = {
      {"marked, killed before the store was moved aside",
       [&](const std::string& p) {
         Overwrite(p, 0, "garbage garbage garbage");
         marker(p);
       }},
      {"marked, killed with the copy half built beside the store",
       [&](const std::string& p) {
         fs::remove(p);
         std::ofstream(p + ".restore") << std::string(3000, 'h');
         marker(p);
       }},
      {"marked, killed after the copy was in place",
       [&](const std::string& p) {
         fs::remove(p);
         fs::copy_file(SqlitePrefs::BackupPath(p), p);
         marker(p);
       }},
      {"a copy into the store itself cut short (hot journal)", [](const std::string& p) { LeaveHotJournal(p); }},
      {"the store emptied, the backup not", [](const std::string& p) {
         fs::remove(p);
         SqlitePrefs::Open(p);
       }},
      {"the store missing beside its backup", [](const std::string& p) { fs::remove(p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Notice::Reset();
    bdtest::TempDir dir;
    const std::string path = dir.File("prefs.db");
    MakeStore(path, 900, 950, true);
    const std::string backupBefore = Slurp(SqlitePrefs::BackupPath(path));
    c.leave(path);

    LogCapture log;
    std::unique_ptr<Prefs> prefs = OpenPrefsRecovering(path);
    EXPECT_EQ(prefs->All(), kBackedUp);
    EXPECT_EQ(Notice::Take(), "Your progress was restored from the backup");
    EXPECT_FALSE(fs::exists(path + ".restoring"));
    EXPECT_FALSE(fs::exists(path + ".restore"));
    EXPECT_EQ(Slurp(SqlitePrefs::BackupPath(path)), backupBefore) << "a restore never touches the backup";
    // The next backup point keeps the progress in the backup.
    prefs->SetInt("Diamsus", 1000);
    prefs->Backup();
    prefs.reset();
    EXPECT_EQ(OpenPrefsRecovering(path)->GetInt("Diamsus"), 1000);
    EXPECT_EQ(Notice::Take(), "");
  }
  Notice::Reset();
}

// An empty, foreign or odd backup is never "restored from": the player is told the truth, and the
// backup is left where it is.
TEST(StoreRecoveryTest, OnlyAnIntactPreferenceStoreWithProgressIsRestoredFrom) {
  struct Case {
    const char* what;
    std::function<void(const std::string& backup)> make;
  };
  const Case cases[] = {
      {"empty", [](const std::string& b) { std::ofstream(b).close(); }},
      {"garbage", [](const std::string& b) { std::ofstream(b) << std::string(5000, 'g'); }},
      {"another program's database",
       [](const std::string& b) { SqliteDatabase(b, SqliteDatabase::Mode::ReadWriteCreate).Exec("CREATE TABLE notes(t)"); }},
      {"a preference store without a key", [](const std::string& b) { SqlitePrefs::Open(b); }},
      {"a directory", [](const std::string& b) { fs::create_directory(b); }},
      {"a FIFO", [](const std::string& b) { ASSERT_EQ(::mkfifo(b.c_str(), 0600), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Notice::Reset();
    bdtest::TempDir dir;
    const std::string path = dir.File("prefs.db");
    MakeStore(path, 900, 950, false);
    const std::string backup = SqlitePrefs::BackupPath(path);
    c.make(backup);
    Overwrite(path, 0, "garbage garbage garbage");

    LogCapture log;
    std::unique_ptr<Prefs> prefs = OpenPrefsRecovering(path);
    EXPECT_TRUE(prefs->All().empty());
    EXPECT_EQ(Notice::Take(), "Your progress could not be restored");
    EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(),
                            [](const std::string& l) { return l.find("no intact backup (") != std::string::npos; }))
        << (log.lines().empty() ? "" : log.lines().back());
    EXPECT_TRUE(fs::exists(fs::symlink_status(backup))) << "left for the player to look at";
  }
  Notice::Reset();
}

// The backup point (a purchase, a level end) copies the store over the backup only when the store
// is worth it, and says so when something else stands where the backup goes.
TEST(StoreRecoveryTest, TheBackupIsOnlyReplacedByAStoreWorthRestoring) {
  bdtest::TempDir dir;
  const std::string path = dir.File("prefs.db");
  MakeStore(path, 900, 950, true);
  const std::string backup = SqlitePrefs::BackupPath(path);
  const std::string before = Slurp(backup);
  fs::remove(path);

  // A store that lost everything (opened fresh) must not wipe the backup at the next level end.
  {
    LogCapture log;
    auto fresh = SqlitePrefs::Open(path);
    fresh->Backup();
    EXPECT_EQ(Slurp(backup), before);
    EXPECT_TRUE(log.Contains("prefs: backup \"" + backup + "\" not replaced: the store holds no progress"));
  }

  // A directory in the backup's place: told once, left alone, and the store goes on working.
  fs::remove(backup);
  fs::create_directory(backup);
  LogCapture log;
  auto prefs = SqlitePrefs::Open(path);
  prefs->SetInt("Diamsus", 10);
  prefs->Backup();
  prefs->Backup();
  EXPECT_TRUE(fs::is_directory(backup));
  EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                          [&](const std::string& l) { return l.starts_with("prefs: backup \"" + backup + "\" not replaced: a directory"); }),
            1);
  EXPECT_EQ(prefs->GetInt("Diamsus"), 10);
}

// The game's backups run on a thread of their own while it writes on: each is a committed state
// of the store, refusals are told as before (once the copy is waited for), and the store's
// closing waits for the copy.
TEST(StoreRecoveryTest, ABackupOnItsThreadCopiesACommittedStoreWhileTheGameWritesOn) {
  for (const bool background : {false, true}) {
    SCOPED_TRACE(background ? "on a thread" : "in the frame");
    bdtest::TempDir dir;
    const std::string path = dir.File("prefs.db");
    const std::string backup = SqlitePrefs::BackupPath(path);
    auto prefs = SqlitePrefs::Open(path);
    prefs->BackUpInBackground(background);
    prefs->SetInt("Kicklvl", 2);
    prefs->SetInt("Diamsus", 100);
    prefs->Backup();
    for (int i = 1; i <= 50; ++i) prefs->SetInt("Diamsus", 100 + i);  // while the copy is made
    prefs->WaitForBackup();
    std::map<std::string, int> copied = SqlitePrefs::ReadOnlyAll(backup);
    EXPECT_EQ(copied["Kicklvl"], 2);
    EXPECT_GE(copied["Diamsus"], 100);
    EXPECT_LE(copied["Diamsus"], 150);
    EXPECT_EQ(prefs->GetInt("Diamsus"), 150);
    prefs->Backup();
    prefs->Backup();  // waits for the one before
    prefs->WaitForBackup();
    EXPECT_EQ(SqlitePrefs::ReadOnlyAll(backup)["Diamsus"], 150);

    fs::remove(backup);
    fs::create_directory(backup);
    LogCapture log;
    prefs->Backup();
    prefs->Backup();
    prefs.reset();  // waits for the copy, and writes its lines
    EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                            [&](const std::string& l) {
                              return l.starts_with("prefs: backup \"" + backup + "\" not replaced: a directory");
                            }),
              1);
    EXPECT_EQ(SqlitePrefs::Open(path)->GetInt("Diamsus"), 150);
  }
}

// Something other than a file where a store belongs never blocks the start (SQLite would wait
// for a writer on a FIFO forever): it is moved aside like a damaged store.
TEST(StoreRecoveryTest, AFifoDeviceOrDirectoryInAStoresPlaceIsMovedAsideWithoutHanging) {
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> make;
  };
  const Case cases[] = {
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"a directory", [](const std::string& p) { fs::create_directory(p); }},
      {"a link to a device", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Notice::Reset();
    bdtest::TempDir dir;
    const std::string path = dir.File("prefs.db");
    MakeStore(path, 900, 950, true);
    fs::remove(path);
    c.make(path);
    LogCapture log;
    EXPECT_EQ(OpenPrefsRecovering(path)->All(), kBackedUp);
    EXPECT_EQ(Notice::Take(), "Your progress was restored from the backup");
    EXPECT_TRUE(log.ContainsPrefix("prefs: \"" + path + "\" is damaged (it is a ")) << (log.lines().empty() ? "" : log.lines().back());

    const std::string outbox = dir.File("analytics.db");
    c.make(outbox);
    auto analytics = OpenAnalyticsRecovering(outbox, "test");
    analytics->Progression(ProgressionStatus::Start, "Level 1");
    analytics.reset();
    EXPECT_EQ(SqliteAnalytics::ReadAll(outbox).size(), 1u);
  }
  Notice::Reset();
}

}  // namespace
}  // namespace bd
