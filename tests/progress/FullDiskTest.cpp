// A full disk is told, not hidden: the game starts, the player is told once, nothing stored
// before is lost, and what could not be stored is stored at the next save point with room.


#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backends/sqlite/SqlitePrefs.h"
#include "platform/core/Notice.h"
#include "platform/storage/Files.h"
#include "progress/Player.h"
#include "support/DriverScript.h"
#include "support/SceneTestContext.h"
#include "support/SmallDisk.h"

namespace game {
namespace {

const std::string kFull = "Progress can't be saved: the disk is full";

// Order is the level played, the one after it, then the level played again, so level 2 reads {"2",
// "3", "2"}.
std::vector<std::string> LevelLabels(bdtest::SceneTestContext& game) {
  return {game.Text("StartLevelText"), game.Text("EndLevelText"), game.Text("EndLevel2")};
}

// Returns -1 when the bytes do not decode, which matches neither the 1 nor the 2 expected below.
int SavedLevel(const std::string& path) {
  const auto file = bd::ReadFileHead(path, kMaxSaveFileBytes);
  const auto p = DecodePlayer(file.bytes);
  return p ? p->level() : -1;
}

TEST(FullDiskTest, ALevelWonOnAFullDiskIsToldAndStoredOnceThereIsRoom) {
  bdtest::SceneTestContext game;
  // Mounted over the data directory before LoadLevel, so the first save already lands on the small
  // disk.
  bdtest::SmallDisk disk(game.dataDir.path(), 256 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small disk here: " << disk.why();
  game.LoadLevel();
  ASSERT_EQ(SavedLevel(game.SavePath()), 1);
  disk.Fill();

  game.Call("Level", "saveLevelPlusUn");
  EXPECT_TRUE(game.log.ContainsPrefix("save: cannot write level 2 to ")) << "not silently dropped";
  EXPECT_TRUE(game.log.Contains("notice: " + kFull));
  game.Frames(1);
  EXPECT_EQ(game.Text("Notice"), kFull);
  EXPECT_EQ(SavedLevel(game.SavePath()), 1) << "the old save is intact";

  // The file still holds 1 here, so the 2 in the labels can only come from memory.
  game.Reload();  // the next level starts: still full
  EXPECT_EQ(LevelLabels(game), (std::vector<std::string>{"2", "3", "2"}));
  disk.Free();
  // No second saveLevelPlusUn is called: this start is the save point that writes the kept level
  // 2.
  game.Reload();
  EXPECT_EQ(SavedLevel(game.SavePath()), 2);
  EXPECT_EQ(LevelLabels(game), (std::vector<std::string>{"2", "3", "2"}));
}

TEST(FullDiskTest, APreferenceWrittenOnAFullDiskIsKeptAndStoredOnceThereIsRoom) {
  bdtest::TempDir dir;
  bdtest::SmallDisk disk(dir.path(), 256 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small disk here: " << disk.why();
  // The notice is shared by the whole process, so one left by an earlier test must not be what
  // Take returns below.
  bd::Notice::Reset();
  const std::string path = dir.File("prefs.db");
  auto prefs = bd::SqlitePrefs::Open(path);
  prefs->SetInt("Diamsus", 500);
  disk.Fill();
  bd::LogCapture log;
  prefs->SetInt("Diamsus", 800);
  EXPECT_EQ(prefs->GetInt("Diamsus"), 800);
  EXPECT_EQ(prefs->unsavedCount(), 1u);
  EXPECT_EQ(bd::Notice::Take(), kFull);
  disk.Free();
  // Writing one key also carries the owed one: Diamsus 800 goes to disk with Kicklvl 2, and the
  // count falls from 1 to 0.
  prefs->SetInt("Kicklvl", 2);  // the next save point
  EXPECT_EQ(prefs->unsavedCount(), 0u);
  // Closed first, so the reopened store can answer only from the file.
  prefs.reset();
  EXPECT_EQ(bd::SqlitePrefs::Open(path)->All(), (std::map<std::string, int>{{"Diamsus", 800}, {"Kicklvl", 2}}));
  bd::Notice::Reset();
}

// With a few KiB left the game used to refuse to start ("disk I/O error").
TEST(FullDiskTest, TheGameStartsOnAFullDiskWithTheStoredProgressAndSaysWhatIsWrong) {
  bdtest::TempDir dir;
  const std::string data = dir.File("data");
  std::filesystem::create_directories(data);
  // Only the data folder is on the small disk; the script and log sit beside it and stay writable
  // once it is full.
  bdtest::SmallDisk disk(data, 512 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small disk here: " << disk.why();
  {
    // The scope closes this store before the disk fills and the program opens the same file.
    auto prefs = bd::SqlitePrefs::Open(data + "/prefs.db");
    prefs->SetInt("Diamsus", 700);
    prefs->SetInt("Kicklvl", 3);
  }
  bd::WriteFileAtomic(data + "/Burrowdash.dat", EncodePlayer(Player(4), kGameLibraryName));
  disk.Fill();
  // The frames come first because a notice shows only from the frame after it is raised.
  std::ofstream(dir.File("script.txt")) << "frames 2\ntext Notice\nprefs\nquit\n";
  const bdtest::ProgramRun run = bdtest::RunBurrowdash("--headless --seed 3 --data-dir " + data + " --log " +
                                                       dir.File("log.txt") + " --script " + dir.File("script.txt"));
  const std::string& out = run.out;
  ASSERT_NE(run.status, -1) << out;
  EXPECT_EQ(run.status, 0) << out;
  // The start's own writes (the skin choice) live in memory for this run.
  EXPECT_EQ(out, kFull + "\n{\"Diamsus\":700,\"InstallSeed\":3,\"Kicklvl\":3,\"SkinsChoose\":1}\n");
  std::ifstream logFile(dir.File("log.txt"));
  const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("level : 4"), std::string::npos) << log;
  EXPECT_NE(log.find("opened read-only"), std::string::npos) << log;
}

}  // namespace
}  // namespace game
