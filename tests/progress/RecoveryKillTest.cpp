// Kills at random moments of a recovering start: the store is damaged (or lost) beside a good
// backup, a start restoring it is killed partway, and the start after it must still end with the
// backup's progress (or better), whatever moment the kill hit: moving the store aside, copying the
// backup, renaming the copy into place, removing the marker.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "backends/sqlite/SqlitePrefs.h"
#include "backends/sqlite/StoreRecovery.h"
#include "platform/core/Log.h"
#include "platform/core/Notice.h"
#include "support/TempDir.h"

namespace bd {
namespace {

namespace fs = std::filesystem;

const std::map<std::string, int> kBackedUp = {{"Diamsus", 4321}, {"Kicklvl", 4}, {"SkinsChoose", 1}, {"VOLax", 1}};

// The ways a store is found at a start, each one sending it into recovery.
void Damage(const std::string& path, int how) {
  switch (how % 3) {
    case 0:
      std::ofstream(path, std::ios::trunc) << std::string(6000, 'g');
      break;
    case 1:
      std::ofstream(path, std::ios::trunc).close();  // empty
      break;
    default:
      fs::remove(path);  // lost beside its backup
      break;
  }
}

// Starts a child that opens the store as the game's start does and exits; kills it after
// `delayUs` (0: never). Returns whether the kill landed before the child was done.
bool StartAndKill(const std::string& path, int delayUs) {
  int fds[2];
  if (::pipe(fds) != 0) return false;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    Log::SetQuiet(true);
    const char go = 'g';
    if (::write(fds[1], &go, 1) != 1) ::_exit(2);
    OpenPrefsRecovering(path).reset();
    ::_exit(0);
  }
  ::close(fds[1]);
  char go = 0;
  const bool started = ::read(fds[0], &go, 1) == 1;
  ::close(fds[0]);
  if (started && delayUs > 0) {
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
    ::kill(pid, SIGKILL);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

TEST(RecoveryKillTest, AStartKilledWhileRestoringLeavesTheBackupsProgressForTheNextStart) {
  bdtest::TempDir dir;
  const std::string path = dir.File("prefs.db");
  {
    auto prefs = SqlitePrefs::Open(path);
    for (const auto& [k, v] : kBackedUp) prefs->SetInt(k, v);
    prefs->Backup();
  }
  // How long one recovering start takes here, so the kills spread over all of it: the quickest
  // of a few, since a start slowed by a loaded machine would send most kills after the end.
  int spanUs = std::numeric_limits<int>::max();
  for (int i = 0; i < 5; ++i) {
    Damage(path, i);
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_FALSE(StartAndKill(path, 0));
    spanUs = std::min(spanUs, int(std::chrono::duration_cast<std::chrono::microseconds>(
                                      std::chrono::steady_clock::now() - t0)
                                      .count()));
  }
  std::mt19937 rng(std::random_device{}());
  std::uniform_int_distribution<int> delayUs(1, std::max(2, spanUs * 3 / 4));
  Log::SetQuiet(true);

  int kills = 0;
  for (int round = 0; round < 400 && !HasFailure(); ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    Damage(path, round);
    // Sometimes the kill hits the restart of a restore already cut short.
    kills += StartAndKill(path, delayUs(rng));
    if (round % 4 == 3) kills += StartAndKill(path, delayUs(rng));

    Notice::Reset();
    LogCapture log;
    const std::map<std::string, int> after = OpenPrefsRecovering(path)->All();
    EXPECT_EQ(after, kBackedUp) << "the next start after the kill";
    EXPECT_FALSE(fs::exists(path + ".restoring"));
    // The backup itself is never a casualty.
    EXPECT_EQ(SqlitePrefs::ReadOnlyAll(SqlitePrefs::BackupPath(path)), kBackedUp);
  }
  Notice::Reset();
  RecordProperty("kills", kills);
  std::printf("recovery kills: %d of a recovering start of about %d us, the backup's progress after each\n", kills,
              spanUs);
  EXPECT_GE(kills, 200) << "most kills should land inside the recovering start";
}

}  // namespace
}  // namespace bd
