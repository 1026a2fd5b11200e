// Two games on one data directory, as real processes: the first holds the directory's writer lock
// for its whole life; a second one says so and plays on a copy, storing nothing, so neither undoes
// the other's progress; once the first is gone the next game writes again.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "backends/sqlite/SqlitePrefs.h"
#include "progress/Player.h"
#include "support/DriverScript.h"
#include "support/TempDir.h"

namespace game {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// A game that plays the script lines it is sent, one at a time, its output in `out`.
class LiveGame {
 public:
  LiveGame(const std::string& data, const std::string& out) : out_(out) {
    const std::string cmd = std::string(BURROWDASH_BINARY) + " --headless --seed 3 --data-dir " + data + " --log " +
                            data + "/live.log --script - > " + out + " 2>&1";
    pipe_ = ::popen(cmd.c_str(), "w");
  }
  ~LiveGame() { Close(); }
  bool ok() const { return pipe_ != nullptr; }
  void Send(const std::string& lines) {
    std::fputs(lines.c_str(), pipe_);
    std::fflush(pipe_);
  }
  /// Waits until the output holds `text` (at most 30 s).
  bool WaitFor(const std::string& text) {
    for (int i = 0; i < 600; ++i) {
      if (Slurp(out_).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  int Close() {
    if (!pipe_) return status_;
    status_ = ::pclose(pipe_);
    pipe_ = nullptr;
    return status_;
  }

 private:
  std::string out_;
  FILE* pipe_ = nullptr;
  int status_ = -1;
};

std::optional<int> SavedLevel(const std::string& data) {
  const std::optional<Player> p = DecodePlayer(bdtest::ReadBytes(data + "/Burrowdash.dat"));
  if (!p) return std::nullopt;
  return p->level();
}

// The stored progress as `burrowdash prefs` prints it, without the install's layout seed, which a
// first start draws (or `--seed` sets) and which is no progress.
std::string StoredProgress(const std::string& data) {
  return std::regex_replace(bdtest::RunBurrowdash("prefs --data-dir " + data).out, std::regex("\"InstallSeed\":[0-9]+,"), "");
}

bdtest::ProgramRun Play(const std::string& data, const std::string& name, const std::string& script) {
  std::ofstream(data + "/" + name + ".txt") << script;
  return bdtest::RunBurrowdash("--headless --seed 4 --data-dir " + data + " --log " + data + "/" + name +
                                   ".log --script " + data + "/" + name + ".txt",
                               "timeout 60");
}

TEST(TwoGamesTest, ASecondGameOnTheSameDataPlaysReadOnlyAndUndoesNothing) {
  bdtest::TempDir dir;
  const std::string data = dir.File("data");
  fs::create_directories(data);
  bd::SqlitePrefs::Open(data + "/prefs.db")->SetInt("Diamsus", 1000);

  LiveGame first(data, dir.File("first.out"));
  ASSERT_TRUE(first.ok());
  first.Send("frames 2\nprefs\n");
  ASSERT_TRUE(first.WaitFor("\"Diamsus\":1000")) << Slurp(dir.File("first.out"));

  // The second earns, buys a kick level and wins a level: it plays all of it, stores none.
  const bdtest::ProgramRun second = Play(data, "second",
                                         "frames 2\ntext Notice\n"
                                         "call DiamsText ScoreDiamsouInc 300\ncall DiamsText SaveDiams\n"
                                         "call GameStatus SaveKicklvl\ncall Level saveLevelPlusUn\n"
                                         "prefs\nquit\n");
  EXPECT_EQ(second.status, 0) << second.out;
  const std::vector<std::string> lines = second.Lines();
  ASSERT_EQ(lines.size(), 2u) << second.out;
  EXPECT_EQ(lines[0], "Open in another window: progress not saved");
  EXPECT_EQ(std::regex_replace(lines[1], std::regex("\"InstallSeed\":[0-9]+,"), ""),
            "{\"Diamsus\":800,\"Kicklvl\":2,\"SkinsChoose\":1}") << "played with the player's progress";
  EXPECT_NE(Slurp(data + "/second.log").find("this one plays read-only and stores nothing"), std::string::npos);
  EXPECT_EQ(SavedLevel(data), 1);
  EXPECT_EQ(StoredProgress(data), "{\"Diamsus\":1000,\"Kicklvl\":1,\"SkinsChoose\":1}\n");

  // The first game's own progress goes on from what it stored, and is kept.
  first.Send("call DiamsText ScoreDiamsouInc 50\ncall DiamsText SaveDiams\ncall Level saveLevelPlusUn\nquit\n");
  EXPECT_EQ(first.Close(), 0) << Slurp(dir.File("first.out"));
  EXPECT_EQ(StoredProgress(data), "{\"Diamsus\":1050,\"Kicklvl\":1,\"SkinsChoose\":1}\n");
  EXPECT_EQ(SavedLevel(data), 2);

  // With the first gone, the next game is the writer again.
  const bdtest::ProgramRun third = Play(data, "third", "frames 2\ncall DiamsText ScoreDiamsouInc 5\ncall DiamsText SaveDiams\nquit\n");
  EXPECT_EQ(third.status, 0) << third.out;
  EXPECT_EQ(Slurp(data + "/third.log").find("already running"), std::string::npos);
  EXPECT_EQ(StoredProgress(data), "{\"Diamsus\":1055,\"Kicklvl\":1,\"SkinsChoose\":1}\n");
}

// Starts at the same moment over a damaged store: only the writer recovers it, so the restore of
// one is never taken for damage by another, and the backup's progress survives all of them.
TEST(TwoGamesTest, StartsAtOnceOnADamagedStoreRestoreItOnce) {
  bdtest::TempDir dir;
  const std::string data = dir.File("data");
  fs::create_directories(data);
  {
    auto prefs = bd::SqlitePrefs::Open(data + "/prefs.db");
    prefs->SetInt("Diamsus", 2500);
    prefs->SetInt("Kicklvl", 3);
    prefs->SetInt("SkinsChoose", 1);
    prefs->Backup();
  }
  std::ofstream(data + "/prefs.db", std::ios::trunc) << std::string(7000, 'g');
  std::ofstream(dir.File("script.txt")) << "frames 2\nquit\n";

  constexpr int kStarts = 6;
  std::vector<FILE*> games;
  for (int n = 0; n < kStarts; ++n) {
    const std::string cmd = std::string(BURROWDASH_BINARY) + " --headless --data-dir " + data + " --log " + data +
                            "/start" + std::to_string(n) + ".log --script " + dir.File("script.txt") + " 2>&1";
    games.push_back(::popen(cmd.c_str(), "r"));
    ASSERT_NE(games.back(), nullptr);
  }
  for (FILE* g : games) {
    char buf[4096];
    while (std::fread(buf, 1, sizeof buf, g) > 0) {
    }
    EXPECT_EQ(::pclose(g), 0);
  }
  EXPECT_EQ(StoredProgress(data), "{\"Diamsus\":2500,\"Kicklvl\":3,\"SkinsChoose\":1}\n");
  int aside = 0;
  for (const auto& e : fs::directory_iterator(data)) {
    const std::string f = e.path().filename().string();
    aside += f.starts_with("prefs.db.damaged-") && !f.ends_with("-wal") && !f.ends_with("-journal");
  }
  EXPECT_EQ(aside, 1) << "moved aside once, by the one writer";
}

}  // namespace
}  // namespace game
