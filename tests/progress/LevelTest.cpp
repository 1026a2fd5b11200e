#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "progress/Player.h"
#include "progress/SaveSystem.h"
#include "progress/levelPlayer.h"
#include "support/SceneTestContext.h"

namespace game {
namespace {

using bdtest::SceneTestContext;
using Bytes = std::vector<uint8_t>;

// A save file as another writer of the same record format would produce it, written out byte by
// byte so that each case can change one part.
struct SaveBytes {
  std::string library = "Other.Module, Version=2.0.0.0, Culture=neutral, PublicKeyToken=null";
  std::string className = "Player";
  std::string member = "_level";
  uint8_t primitive = 0x08;  // Int32
  int32_t rootId = 5;
  int32_t libraryId = 9;
  int32_t level = 7;

  Bytes Build() const {
    Bytes b;
    auto i32 = [&b](int32_t v) {
      for (int k = 0; k < 4; ++k) b.push_back(uint8_t(uint32_t(v) >> (8 * k)));
    };
    auto str = [&b](const std::string& s) {
      for (size_t n = s.size();; n >>= 7) {
        b.push_back(uint8_t((n & 0x7F) | (n >= 0x80 ? 0x80 : 0)));
        if (n < 0x80) break;
      }
      b.insert(b.end(), s.begin(), s.end());
    };
    b.push_back(0x00);
    i32(rootId);
    i32(-1);
    i32(1);
    i32(0);
    b.push_back(0x0C);
    i32(libraryId);
    str(library);
    b.push_back(0x05);
    i32(rootId);
    str(className);
    i32(1);
    str(member);
    b.push_back(0x00);
    b.push_back(primitive);
    i32(libraryId);
    i32(level);
    b.push_back(0x0B);
    return b;
  }
};

std::vector<std::string> LevelLabels(SceneTestContext& game) {
  return {game.Text("StartLevelText"), game.Text("EndLevelText"), game.Text("EndLevel2")};
}

std::optional<int> SavedLevel(SceneTestContext& game) {
  const std::optional<Player> p = DecodePlayer(bdtest::ReadBytes(game.SavePath()));
  if (!p) return std::nullopt;
  return p->level();
}

TEST(LevelStartTest, FirstLaunchWritesLevelOneAndShowsIt) {
  SceneTestContext game;
  game.LoadLevel();

  ASSERT_TRUE(std::filesystem::exists(game.SavePath()));
  const Bytes file = bdtest::ReadBytes(game.SavePath());
  const size_t n = 1 + std::string(kGameLibraryName).size();  // one-byte length prefix
  ASSERT_EQ(file.size(), 56 + n);
  const Bytes tail(file.begin() + long(22 + n), file.end());
  EXPECT_EQ(tail, (Bytes{0x05, 0x01, 0x00, 0x00, 0x00, 0x06, 0x50, 0x6C, 0x61, 0x79, 0x65, 0x72,
                         0x01, 0x00, 0x00, 0x00, 0x06, 0x5F, 0x6C, 0x65, 0x76, 0x65, 0x6C, 0x00,
                         0x08, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0B}));

  EXPECT_EQ(SaveSystem::whatIsYourLevel, 1);
  EXPECT_EQ(levelPlayer::thelevel, 1);
  EXPECT_EQ(levelPlayer::thelevelPlusUn, 2);
  EXPECT_EQ(LevelLabels(game), (std::vector<std::string>{"1", "2", "1"}));
  // No record was read, so there is no "level : " line; the counter logs the bare level.
  EXPECT_FALSE(game.log.ContainsPrefix("level : "));
  EXPECT_TRUE(game.log.Contains("1"));
}

TEST(LevelStartTest, CompletingALevelTakesEffectAtTheNextStart) {
  SceneTestContext game;
  game.LoadLevel();
  game.Call("Level", "saveLevelPlusUn");

  EXPECT_EQ(SavedLevel(game), 2);
  EXPECT_EQ(LevelLabels(game), (std::vector<std::string>{"1", "2", "1"}));
  EXPECT_EQ(levelPlayer::thelevel, 1);
  EXPECT_EQ(levelPlayer::thelevelPlusUn, 2);

  game.log.Clear();
  game.Reload();
  EXPECT_EQ(LevelLabels(game), (std::vector<std::string>{"2", "3", "2"}));
  EXPECT_EQ(SaveSystem::whatIsYourLevel, 2);
  EXPECT_EQ(levelPlayer::thelevel, 2);
  EXPECT_EQ(levelPlayer::thelevelPlusUn, 3);
  const auto& lines = game.log.lines();
  const auto said = std::find(lines.begin(), lines.end(), "level : 2");
  ASSERT_NE(said, lines.end());
  // The save system reads the file before the counter publishes it.
  EXPECT_NE(std::find(said, lines.end(), "2"), lines.end());

  // Failing a level writes nothing: the next start replays it.
  game.Call("GameStatus", "GAFail");
  game.Reload();
  EXPECT_EQ(LevelLabels(game), (std::vector<std::string>{"2", "3", "2"}));
}

TEST(LevelStartTest, StoredLevelsArePublishedAsRead) {
  struct Case {
    int32_t level;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {0, {"0", "1", "0"}},
      {-5, {"-5", "-4", "-5"}},
      {41, {"41", "42", "41"}},
      // The top: the next level saturates instead of overflowing (undefined behaviour before).
      {2147483647, {"2147483647", "2147483647", "2147483647"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    SceneTestContext game;
    bdtest::WriteBytes(game.SavePath(), EncodePlayer(Player(c.level), kGameLibraryName));
    game.LoadLevel();
    EXPECT_EQ(LevelLabels(game), c.labels);
    EXPECT_EQ(levelPlayer::thelevel, c.level);
    EXPECT_TRUE(game.log.Contains("level : " + std::to_string(c.level)));
    EXPECT_EQ(SavedLevel(game), c.level);  // a good file is left as it is
  }
}

TEST(LevelStartTest, FilesFromOtherWritersLoad) {
  struct Case {
    const char* what;
    Bytes bytes;
  };
  SaveBytes longName;
  longName.library = std::string(300, 'L');  // a two-byte length prefix
  Bytes trailing = SaveBytes{}.Build();
  trailing.insert(trailing.end(), {0x0B, 0x00, 0xFF, 0x42});
  Bytes oversized = SaveBytes{}.Build();
  oversized.resize(64 * 1024, 0);  // a record, then more than a save file ever holds: ignored
  const Case cases[] = {
      {"other library name and ids", SaveBytes{}.Build()},
      {"long library name", longName.Build()},
      {"bytes after the end record", trailing},
      {"a record, then 64 KiB", oversized},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneTestContext game;
    bdtest::WriteBytes(game.SavePath(), c.bytes);
    game.LoadLevel();
    EXPECT_EQ(LevelLabels(game), (std::vector<std::string>{"7", "8", "7"}));
    EXPECT_EQ(bdtest::ReadBytes(game.SavePath()), c.bytes);
  }
}

TEST(LevelStartTest, DamagedOrForeignFilesCountAsNoSaveAndAreRewrittenWithLevelOne) {
  struct Case {
    const char* what;
    Bytes bytes;
  };
  const Bytes good = SaveBytes{}.Build();
  SaveBytes otherClass, otherMember, int64Member, otherRoot, otherLibrary;
  otherClass.className = "Enemy";
  otherMember.member = "_score";
  int64Member.primitive = 0x09;
  Bytes otherRootBytes = otherRoot.Build();
  otherRootBytes[1] = 6;  // RootId no longer matches the class record's ObjectId
  Bytes otherLibraryBytes = otherLibrary.Build();
  otherLibraryBytes[18] = 10;  // LibraryId no longer matches the member's
  Bytes late = good;
  late.insert(late.begin(), 5000, 0);
  Bytes noEnd(good.begin(), good.end() - 1);
  noEnd.push_back(0x0C);
  const std::string text = "level=7\n";
  const Case cases[] = {
      {"empty", {}},
      {"truncated in the header", Bytes(good.begin(), good.begin() + 9)},
      {"truncated before the end record", Bytes(good.begin(), good.end() - 1)},
      {"another class", otherClass.Build()},
      {"another member", otherMember.Build()},
      {"an Int64 member", int64Member.Build()},
      {"root id mismatch", otherRootBytes},
      {"library id mismatch", otherLibraryBytes},
      {"no end record", noEnd},
      {"text", Bytes(text.begin(), text.end())},
      {"a record beyond the first 4 KiB", late},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneTestContext game;
    bdtest::WriteBytes(game.SavePath(), c.bytes);
    game.LoadLevel();
    EXPECT_EQ(LevelLabels(game), (std::vector<std::string>{"1", "2", "1"}));
    EXPECT_EQ(SaveSystem::whatIsYourLevel, 1);
    EXPECT_FALSE(game.log.ContainsPrefix("level : "));
    EXPECT_EQ(bdtest::ReadBytes(game.SavePath()), EncodePlayer(Player(1), kGameLibraryName));
  }
}

TEST(LevelStartTest, ADamagedFileAfterARestartKeepsTheLevelOfThisProcess) {
  SceneTestContext game;
  bdtest::WriteBytes(game.SavePath(), EncodePlayer(Player(5), kGameLibraryName));
  game.LoadLevel();
  ASSERT_EQ(LevelLabels(game), (std::vector<std::string>{"5", "6", "5"}));

  bdtest::WriteBytes(game.SavePath(), {0x00, 0x01});
  game.Reload();
  EXPECT_EQ(SaveSystem::whatIsYourLevel, 5);
  EXPECT_EQ(LevelLabels(game), (std::vector<std::string>{"5", "6", "5"}));
  EXPECT_EQ(SavedLevel(game), 1);

  // The file now says 1, and the next start believes it.
  game.Reload();
  EXPECT_EQ(LevelLabels(game), (std::vector<std::string>{"1", "2", "1"}));
}

TEST(LevelStartTest, AFailedWriteIsToldOnceAndTriedAgainAtTheNextStart) {
  // A directory where the file belongs can be neither read nor replaced.
  SceneTestContext game;
  std::filesystem::create_directory(game.SavePath());
  game.LoadLevel();
  EXPECT_EQ(LevelLabels(game), (std::vector<std::string>{"1", "2", "1"}));
  const std::string notice = "notice: Progress can't be saved: a folder stands where the save file belongs";
  EXPECT_TRUE(game.log.Contains(notice));
  game.Call("Level", "saveLevelPlusUn");
  for (const std::string& line : game.log.lines()) EXPECT_FALSE(line.starts_with("error in")) << line;
  EXPECT_TRUE(game.log.ContainsPrefix("save: cannot write level 2 to "));
  EXPECT_EQ(std::count(game.log.lines().begin(), game.log.lines().end(), notice), 1) << "told once";
  game.Frames(1);  // the notice shows from the next frame
  EXPECT_EQ(game.Text("Notice"), "Progress can't be saved: a folder stands where the save file belongs");

  // The next start still plays the level won, though the file could not hold it...
  game.Reload();
  EXPECT_EQ(LevelLabels(game), (std::vector<std::string>{"2", "3", "2"}));
  // ... and once the way is clear, the next save point stores it.
  std::filesystem::remove(game.SavePath());
  game.Reload();
  EXPECT_EQ(LevelLabels(game), (std::vector<std::string>{"2", "3", "2"}));
  EXPECT_EQ(SavedLevel(game), 2);
  EXPECT_TRUE(game.log.Contains("save: level 2 stored at last"));
}

TEST(LevelStartTest, StaleTemporariesOfAKilledWriterAreRemovedAtStart) {
  SceneTestContext game;
  // A pid that cannot be running (above the kernel's limit) and one that is (ours: a predecessor
  // that had it), next to a file that is not ours.
  bdtest::WriteBytes(game.SavePath() + ".tmp.99999999.0", {1, 2, 3});
  bdtest::WriteBytes(game.SavePath() + ".tmp." + std::to_string(::getpid()) + ".3", {1});
  bdtest::WriteBytes(game.dataDir.File("notes.tmp.1.1"), {1});
  game.LoadLevel();
  EXPECT_FALSE(std::filesystem::exists(game.SavePath() + ".tmp.99999999.0"));
  EXPECT_FALSE(std::filesystem::exists(game.SavePath() + ".tmp." + std::to_string(::getpid()) + ".3"));
  EXPECT_TRUE(std::filesystem::exists(game.dataDir.File("notes.tmp.1.1")));
  EXPECT_TRUE(game.log.Contains("save: removed 2 temporary file(s) of an earlier run"));
}

TEST(LevelStartTest, AFileThatCannotBeWrittenLeavesNoErrorLine) {
  SceneTestContext game;
  game.Load(R"(
objects:
  - name: Level
    components:
      - SaveSystem: {DATA_PATH: "/no-such-directory/Burrowdash.dat"}
      - levelPlayer: {EndLevel2: EndLevel2}
  - {name: StartLevelText, tag: StartLevel, components: [{Label: {}}]}
  - {name: EndLevelText, tag: EndLevel, components: [{Label: {}}]}
  - {name: EndLevel2, active: false, components: [{Label: {}}]}
)");
  EXPECT_EQ(LevelLabels(game), (std::vector<std::string>{"1", "2", "1"}));
  game.Call("Level", "saveLevelPlusUn");  // fails quietly: no error line
  for (const std::string& line : game.log.lines()) EXPECT_FALSE(line.starts_with("error in")) << line;
  EXPECT_FALSE(std::filesystem::exists(game.SavePath()));

}

}  // namespace
}  // namespace game
