#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "backends/sqlite/SqlitePrefs.h"
#include "platform/storage/Files.h"
#include "progress/Player.h"
#include "support/TempDir.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// The child saves level k, then stores k in the prefs, for k = start, start + 1, ... until it is
// killed. It reports nothing: the parent judges only by what is on disk afterwards.
[[noreturn]] void RunWriter(const std::string& savePath, const std::string& prefsPath, int start,
                            int readyFd) {
  try {
    auto prefs = bd::SqlitePrefs::Open(prefsPath);
    const char ready = 'r';
    if (::write(readyFd, &ready, 1) != 1) ::_exit(2);
    for (int k = start;; ++k) {
      if (!bd::WriteFileAtomic(savePath, EncodePlayer(Player(k), kGameLibraryName))) ::_exit(3);
      prefs->SetInt("Diamsus", k);
    }
  } catch (...) {
    ::_exit(4);
  }
}

TEST(SaveCrashTest, AKilledWriterLeavesTheOldOrTheNewValueNeverGarbage) {
  const bdtest::TempDir tmp("bd-crash");  // removed however the test ends (killed writers leave temporaries)
  const std::string& dir = tmp.path();
  const std::string savePath = dir + "/player.dat";
  const std::string prefsPath = dir + "/prefs.db";

  std::mt19937 rng(std::random_device{}());
  std::uniform_int_distribution<int> delayUs(0, 3000);

  // What the disk held after the previous kill; every write the child finished must be kept.
  int prefsBefore = 0;
  int saveBefore = 0;
  for (int round = 0; round < 300 && !HasFailure(); ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    // Starting at prefs + 1 keeps the invariant below true across rounds: the save is the value
    // in the prefs, or one ahead of it.
    const int start = prefsBefore + 1;
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(pipeFds[0]);
      RunWriter(savePath, prefsPath, start, pipeFds[1]);
    }
    ::close(pipeFds[1]);
    // Kill during the writes, not during start-up. A child that dies early closes the pipe.
    char ready = 0;
    const bool started = ::read(pipeFds[0], &ready, 1) == 1;
    ::close(pipeFds[0]);
    if (started) std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer stopped by itself, status " << status;

    int saved = 0;
    const bd::ReadResult file = bd::ReadFileCapped(savePath, kMaxSaveFileBytes);
    if (file.status == bd::ReadStatus::Ok) {
      const auto player = DecodePlayer(file.bytes);
      ASSERT_TRUE(player.has_value()) << "the save file does not decode";
      saved = player->level();
    } else {
      ASSERT_EQ(file.status, bd::ReadStatus::Missing);
    }

    std::unique_ptr<bd::SqlitePrefs> prefs;
    ASSERT_NO_THROW(prefs = bd::SqlitePrefs::Open(prefsPath));
    const int stored = prefs->GetInt("Diamsus");
    prefs.reset();

    // The save of k lands before k is stored, and k is stored before the save of k + 1 starts.
    EXPECT_TRUE(saved == stored || saved == stored + 1) << "save " << saved << ", prefs " << stored;
    // Nothing that was on disk before this round was lost or replaced by an older value.
    EXPECT_GE(stored, prefsBefore);
    EXPECT_GE(saved, saveBefore);
    // Every value on disk is one the child could have written.
    EXPECT_TRUE(stored == prefsBefore || stored >= start) << stored;
    EXPECT_TRUE(saved == saveBefore || saved >= start) << saved;
    prefsBefore = stored;
    saveBefore = saved;
  }
  RecordProperty("final_level", saveBefore);
}

}  // namespace
}  // namespace game
