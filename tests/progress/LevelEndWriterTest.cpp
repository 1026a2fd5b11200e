// The level end's writes on the stores' writer thread: the frame that ends a level only queues
// the diamonds' commit, the save file and the backup, reads them back at once, and the writer
// stores them in their order and units; a game killed before the writer is done loses that level
// end at most, whole, and never anything stored before it.

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "backends/sqlite/SqliteAnalytics.h"
#include "backends/sqlite/SqlitePrefs.h"
#include "backends/sqlite/StoreRecovery.h"
#include "platform/core/Notice.h"
#include "platform/storage/Files.h"
#include "progress/Player.h"
#include "progress/SaveSystem.h"
#include "progress/levelPlayer.h"
#include "support/SceneTestContext.h"

namespace game {
namespace {

using bdtest::SceneTestContext;

std::optional<int> SavedLevel(const std::string& path) {
  if (!std::filesystem::is_regular_file(path)) return std::nullopt;
  const std::optional<Player> p = DecodePlayer(bdtest::ReadBytes(path));
  if (!p) return std::nullopt;
  return p->level();
}

/// The level end as the scene's flow runs it: the finish reports the level complete, the counter
/// commits its diamonds, the level stores the next one.
void EndLevel(SceneTestContext& game, int diamonds) {
  game.Call("Canvas/ScoreText", "ScoreMult", 1);
  game.Call("DiamsText", "ScoreDiamsouInc", diamonds);
  game.Call("DiamsText", "SaveDiams");
  game.Call("Level", "saveLevelPlusUn");
}

/// Another connection holding the store's write lock, as a slow disk would keep the writer's
/// commit waiting.
class WriteLock {
 public:
  explicit WriteLock(const std::string& path) {
    sqlite3_open(path.c_str(), &db_);
    locked_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~WriteLock() { Release(); sqlite3_close(db_); }
  void Release() {
    if (locked_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    locked_ = false;
  }
  bool locked() const { return locked_; }

 private:
  sqlite3* db_ = nullptr;
  bool locked_ = false;
};

// While the writer cannot commit, the level end still runs to its end in the frame: everything
// it wrote reads back at once, nothing of it is on disk (not even the save file, queued behind the
// diamonds), and once the writer goes on it all lands, with the backup after it.
TEST(LevelEndWriterTest, TheFrameOnlyQueuesTheLevelEndAndTheWriterStoresItInOrder) {
  bdtest::ResetGameStatics();
  bdtest::TempDir dir;
  const std::string path = dir.File("prefs.db");
  auto disk = bd::SqlitePrefs::Open(path);
  disk->SetInt("Diamsus", 1000);
  disk->WriteInBackground(true);
  ASSERT_TRUE(disk->writesInBackground());
  SceneTestContext game({.store = disk.get()});
  game.LoadLevel();
  disk->Settle();
  ASSERT_EQ(SavedLevel(game.SavePath()), 1);

  WriteLock lock(path);
  ASSERT_TRUE(lock.locked());
  EndLevel(game, 250);
  game.Frames(3);
  // A commit tried in the frame would have waited out the lock and given up, and said so.
  EXPECT_FALSE(game.log.ContainsPrefix("prefs: cannot lock"));
  EXPECT_EQ(disk->GetInt("Diamsus"), 1250) << "read back as written";
  EXPECT_EQ(disk->Pending(SaveSystem::kPendingLevel), 2) << "owed until the file holds it";
  EXPECT_EQ(game.Text("DiamsText"), "1250");
  EXPECT_EQ(bd::SqlitePrefs::ReadOnlyAll(path).at("Diamsus"), 1000) << "nothing stored yet";
  EXPECT_EQ(SavedLevel(game.SavePath()), 1) << "the save file waits behind the diamonds";
  EXPECT_FALSE(game.log.ContainsPrefix("prefs: cannot write"));

  lock.Release();
  disk->Settle();
  EXPECT_EQ(bd::SqlitePrefs::ReadOnlyAll(path).at("Diamsus"), 1250);
  EXPECT_EQ(SavedLevel(game.SavePath()), 2);
  EXPECT_EQ(bd::SqlitePrefs::Open(path)->Pending(SaveSystem::kPendingLevel), std::nullopt);
  ASSERT_TRUE(std::filesystem::exists(bd::SqlitePrefs::BackupPath(path)));
  EXPECT_EQ(bd::SqlitePrefs::ReadOnlyAll(bd::SqlitePrefs::BackupPath(path)).at("Diamsus"), 1250)
      << "the backup copies the level end";

  // The next level plays from the file, as after a restart.
  game.Reload();
  EXPECT_EQ(levelPlayer::thelevel, 2);
}

// A save file the writer cannot write: the level end's frame went on, and the failure is told
// when it comes back; the level stays owed in the store (a kill now would still not lose it) and
// is written at the next level start once the disk lets it.
TEST(LevelEndWriterTest, ASaveTheWriterCannotWriteIsToldAndStoredAtTheNextStart) {
  bdtest::ResetGameStatics();
  bd::Notice::Reset();
  bdtest::TempDir dir;
  const std::string path = dir.File("prefs.db");
  auto disk = bd::SqlitePrefs::Open(path);
  disk->WriteInBackground(true);
  SceneTestContext game({.store = disk.get()});
  game.LoadLevel();
  disk->Settle();
  // A directory where the save file goes: the write's rename fails.
  std::filesystem::remove(game.SavePath());
  std::filesystem::create_directory(game.SavePath());
  EndLevel(game, 100);
  disk->Settle();
  EXPECT_EQ(SaveSystem::unsavedLevel, 2);
  EXPECT_TRUE(game.log.ContainsPrefix("save: cannot write level 2 to"));
  EXPECT_NE(bd::Notice::Take().find("Progress can't be saved"), std::string::npos);
  auto seen = bd::SqlitePrefs::Open(path);
  EXPECT_EQ(seen->GetInt("Diamsus"), 100);
  EXPECT_EQ(seen->Pending(SaveSystem::kPendingLevel), 2) << "still owed";

  std::filesystem::remove(game.SavePath());
  game.Reload();
  EXPECT_EQ(levelPlayer::thelevel, 2);
  disk->Settle();
  EXPECT_EQ(SavedLevel(game.SavePath()), 2);
  EXPECT_EQ(SaveSystem::unsavedLevel, std::nullopt);
  EXPECT_TRUE(game.log.Contains("save: level 2 stored at last"));
  EXPECT_EQ(bd::SqlitePrefs::Open(path)->Pending(SaveSystem::kPendingLevel), std::nullopt) << "paid once stored";
}

// Closing the store writes what is queued: a quit right after a level end keeps it.
TEST(LevelEndWriterTest, ClosingTheStoresWritesWhatIsQueued) {
  bdtest::ResetGameStatics();
  bdtest::TempDir dir;
  const std::string path = dir.File("prefs.db");
  {
    std::unique_ptr<bd::Prefs> prefs = bd::SqlitePrefs::Open(path);
    auto analytics = bd::SqliteAnalytics::Open(dir.File("analytics.db"), "test");
    bd::UseGameWriters(*prefs, *analytics, true);
    ASSERT_TRUE(dynamic_cast<bd::SqlitePrefs&>(*prefs).writesInBackground());
    prefs->SetInt("Diamsus", 40);
    {
      bd::PrefsTransaction purchase(*prefs);
      prefs->SetInt("Kicklvl", 2);
      prefs->SetInt("Diamsus", 0);
      purchase.Commit();
    }
    analytics->Progression(bd::ProgressionStatus::Complete, "Level 1", 9);
  }
  const auto stored = bd::SqlitePrefs::ReadOnlyAll(path);
  EXPECT_EQ(stored.at("Kicklvl"), 2);
  EXPECT_EQ(stored.at("Diamsus"), 0);
  const auto events = bd::SqliteAnalytics::ReadAll(dir.File("analytics.db"));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].progression, "Level 1");
  EXPECT_EQ(events[0].score, 9);
}

// A game without the data directory's lock (none to be had) cannot know it is the only writer:
// its writes stay in the frame, each change decided on the value stored at that moment.
TEST(LevelEndWriterTest, WithoutTheDirectorysLockWritesStayInTheFrameOnTheStoredValue) {
  bdtest::TempDir dir;
  const std::string path = dir.File("prefs.db");
  auto a = bd::SqlitePrefs::Open(path);
  auto b = bd::SqlitePrefs::Open(path);
  bd::MemoryAnalytics events;
  bd::UseGameWriters(*a, events, false);
  bd::UseGameWriters(*b, events, false);
  EXPECT_FALSE(a->writesInBackground());
  a->SetInt("Diamsus", 100);
  {
    bd::PrefsTransaction earn(*b);
    b->SetInt("Diamsus", b->GetInt("Diamsus") + 50);
    earn.Commit();
  }
  {
    bd::PrefsTransaction earn(*a);
    a->SetInt("Diamsus", a->GetInt("Diamsus") + 7);
    earn.Commit();
  }
  EXPECT_EQ(bd::SqlitePrefs::ReadOnlyAll(path).at("Diamsus"), 157) << "both earnings kept";
}

// The outbox on the shared writer: the event is stored off the frame, and the sender is woken on
// the game's thread once it is.
TEST(LevelEndWriterTest, AnEventIsStoredByTheWriterAndTheSenderWokenOnTheGamesThread) {
  bdtest::TempDir dir;
  auto prefs = bd::SqlitePrefs::Open(dir.File("prefs.db"));
  prefs->WriteInBackground(true);
  auto outbox = bd::SqliteAnalytics::Open(dir.File("analytics.db"), "test");
  outbox->WriteOn(prefs->writer());
  const std::thread::id game = std::this_thread::get_id();
  int woken = 0;
  bool onGame = true;
  outbox->OnChange([&](bool sharing) {
    woken += sharing;
    onGame = onGame && std::this_thread::get_id() == game;
  });
  outbox->Progression(bd::ProgressionStatus::Start, "Level 3");
  prefs->Settle();
  EXPECT_EQ(woken, 1);
  EXPECT_TRUE(onGame);
  EXPECT_EQ(bd::SqliteAnalytics::ReadAll(dir.File("analytics.db")).size(), 1u);
  // Sharing off empties what was queued before it, and the id changes at once.
  const std::string before = outbox->install();
  outbox->Progression(bd::ProgressionStatus::Complete, "Level 3", 5);
  outbox->SetSharing(false);
  EXPECT_NE(outbox->install(), before);
  prefs->Settle();
  EXPECT_TRUE(bd::SqliteAnalytics::ReadAll(dir.File("analytics.db")).empty());
  EXPECT_EQ(bd::SqliteAnalytics::ReadInstall(dir.File("analytics.db")), outbox->install());
}

// The child: level end after level end over the stores on disk, writing in the background as the
// game does, each level worth 100 diamonds, until it is killed. A byte on `progressFd` after each
// next level's start: the level end before it is on disk by then (the start waits for it).
[[noreturn]] void PlayLevels(const std::string& dirPath, int progressFd) {
  try {
    // The context's data directory goes inside the test's, which the parent removes: a killed
    // child cannot remove its own.
    ::setenv("TMPDIR", dirPath.c_str(), 1);
    auto disk = bd::SqlitePrefs::Open(dirPath + "/prefs.db");
    disk->WriteInBackground(true);
    SceneTestContext game({.seed = 7, .store = disk.get()});
    game.LoadLevel();
    const char tick = 'l';
    if (::write(progressFd, &tick, 1) != 1) ::_exit(2);
    for (;;) {
      EndLevel(game, 100);
      game.Frames(1);
      game.Reload();
      if (::write(progressFd, &tick, 1) != 1) ::_exit(2);
    }
  } catch (...) {
    ::_exit(4);
  }
}

TEST(LevelEndWriterTest, KillsAtRandomMomentsLoseAtMostTheLastLevelEndAndNeverHalfOfOne) {
  std::mt19937 rng(std::random_device{}());
  std::uniform_int_distribution<int> delayUs(0, 60000);
  int kills = 0, cut = 0;
  for (int round = 0; round < 30 && !HasFailure(); ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    bdtest::TempDir dir;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      PlayLevels(dir.path(), fds[1]);
    }
    ::close(fds[1]);
    char byte = 0;
    const bool started = ::read(fds[0], &byte, 1) == 1;
    if (started) std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The level ends the child saw stored before it died.
    int settled = 0;
    while (::read(fds[0], &byte, 1) == 1) ++settled;
    ::close(fds[0]);
    ASSERT_TRUE(started);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the player stopped by itself: " << status;
    ++kills;

    // The child's data directory is its context's, the one folder it made in the test's.
    std::string data;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      if (e.is_directory()) data = e.path();
    }
    ASSERT_FALSE(data.empty());
    // What the next start finds: the diamonds and the level agree (the level the save file holds,
    // or the one the diamonds' commit owes), and no level end the child had stored is lost.
    auto stored = bd::SqlitePrefs::Open(dir.File("prefs.db"));
    const int diamonds = stored->GetInt("Diamsus");
    const std::optional<int> owed = stored->Pending(SaveSystem::kPendingLevel);
    const int level = std::max(SavedLevel(data + "/Burrowdash.dat").value_or(1), owed.value_or(0));
    EXPECT_EQ(diamonds % 100, 0) << diamonds;
    EXPECT_EQ(level, diamonds / 100 + 1) << diamonds << " diamonds, level " << level;
    EXPECT_GE(diamonds / 100, settled) << "a level end stored before was lost";
    EXPECT_LE(diamonds / 100, settled + 1) << "at most the one level end in flight";
    cut += owed.has_value();
  }
  RecordProperty("kills", kills);
  std::printf("level end kills: %d random, %d between the diamonds and the save file; each whole\n", kills, cut);
}

}  // namespace
}  // namespace game
