// Progress that more than one writer touches: every stored change is decided on the value stored
// at that moment, so a second connection's (or a second run's) changes are kept, and a level end
// is stored as one unit even though the diamonds and the level live in two files.

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <string>

#include "backends/sqlite/SqlitePrefs.h"
#include "platform/storage/Files.h"
#include "progress/GameStatus.h"
#include "progress/Player.h"
#include "progress/SaveSystem.h"
#include "progress/ScoreDiams.h"
#include "progress/levelPlayer.h"
#include "support/SceneTestContext.h"

namespace game {
namespace {

using bdtest::SceneTestContext;

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

std::optional<int> SavedLevel(const std::string& path) {
  const std::optional<Player> p = DecodePlayer(bdtest::ReadBytes(path));
  if (!p) return std::nullopt;
  return p->level();
}

void WriteLevel(const std::string& path, int level) {
  ASSERT_TRUE(bd::WriteFileAtomic(path, EncodePlayer(Player(level), kGameLibraryName)));
}

void Earn(SceneTestContext& game, int diamonds) {
  game.Call("DiamsText", "ScoreDiamsouInc", diamonds);
  game.Call("DiamsText", "SaveDiams");
}

// Two games over one store, as two processes were before the data directory had one writer (and
// as two connections still can be): each one's earnings and purchases land on what the other
// stored, so the books hold whatever the interleaving.
TEST(SharedProgressTest, EarningsAndPurchasesLandOnTheStoredBalanceNotTheOneSeenAtTheStart) {
  bdtest::TempDir dir;
  const std::string path = dir.File("prefs.db");
  bdtest::ResetGameStatics();
  auto diskA = bd::SqlitePrefs::Open(path);
  auto diskB = bd::SqlitePrefs::Open(path);
  diskA->SetInt("Diamsus", 1000);
  SceneTestContext a({.store = diskA.get()});
  a.LoadLevel();
  SceneTestContext b({.keepProcessState = true, .store = diskB.get()});
  b.LoadLevel();
  ASSERT_EQ(a.Text("DiamsText"), "1000");
  ASSERT_EQ(b.Text("DiamsText"), "1000");

  a.Call("DiamsText", "ScoreDiamsouInc", 100);  // a's run, not committed yet
  Earn(b, 300);
  EXPECT_EQ(diskB->GetInt("Diamsus"), 1300);
  a.Call("DiamsText", "SaveDiams");
  EXPECT_EQ(diskA->GetInt("Diamsus"), 1400) << "both runs' earnings are kept";
  EXPECT_EQ(a.Text("DiamsText"), "1400");

  // b still shows 1300; its kick purchase pays 500 out of the 1400 stored, and a's next run's
  // earnings go onto what is left, not onto the 1400 a saw.
  b.Call("GameStatus", "SaveKicklvl");
  EXPECT_EQ(diskB->GetInt("Kicklvl"), 2);
  EXPECT_EQ(diskB->GetInt("Diamsus"), 900);
  Earn(a, 50);
  EXPECT_EQ(diskA->GetInt("Diamsus"), 950) << "the purchase is not refunded";

  // A skin bought in a on a balance a has not seen: the price comes off the stored balance.
  diskB->SetInt("Diamsus", 5200);
  a.Call("GameStatus", "BuyNewSkin");
  EXPECT_EQ(diskA->GetInt("Diamsus"), 200);
  EXPECT_EQ(a.Text("DiamsText"), "200");
  int owned = 0;
  for (const auto& [k, v] : diskA->All()) owned += k.ends_with("ax") && v == 1;
  EXPECT_EQ(owned, 1);

  // With nothing stored meanwhile, the hub's own balance is the one the price comes off, as
  // when a single game plays (here one given to the hub directly, past what the store holds).
  a.Object("GameStatus").Get<GameStatus>().Diamsus = 5500;
  a.Call("GameStatus", "BuyNewSkin");
  EXPECT_EQ(diskA->GetInt("Diamsus"), 500);
}

// Winning a level stores the level after the one won, or the stored level when another run is
// already past it: an old run finishing late never takes the player back.
TEST(SharedProgressTest, ALevelWonStoresTheNextLevelOrKeepsAFurtherOne) {
  struct Case {
    const char* what;
    std::optional<int> storedWhenWon;  // what the save file holds when the level is won
    int expected;
  };
  const Case cases[] = {
      {"the level played is the stored one", 1, 2},
      {"another run went on to level 5 meanwhile", 5, 5},
      {"the save file was lost meanwhile", std::nullopt, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneTestContext game;
    game.LoadLevel();  // level 1
    ASSERT_EQ(levelPlayer::thelevel, 1);
    if (c.storedWhenWon) {
      WriteLevel(game.SavePath(), *c.storedWhenWon);
    } else {
      std::filesystem::remove(game.SavePath());
    }
    game.Call("Level", "saveLevelPlusUn");
    EXPECT_EQ(SavedLevel(game.SavePath()), c.expected);
  }
}

// A level end commits the diamonds and then writes the save file. A game stopped between the two
// used to keep the diamonds and replay the level already paid for; now the diamonds' commit owes
// the next level, and the next start stores it.
TEST(SharedProgressTest, ALevelEndCutBetweenItsTwoCommitsIsCompletedAtTheNextStart) {
  struct Case {
    const char* what;
    bool completed;      // the score counter reported the level complete (the finish)
    bool levelWritten;   // saveLevelPlusUn ran before the game stopped
    int levelAfter;      // the level the next start plays
  };
  const Case cases[] = {
      {"stopped between the diamonds and the level", true, false, 2},
      {"the whole level end", true, true, 2},
      {"diamonds committed outside a level end", false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bdtest::TempDir dir;
    auto disk = bd::SqlitePrefs::Open(dir.File("prefs.db"));
    SceneTestContext game({.store = disk.get()});
    game.LoadLevel();
    if (c.completed) game.Call("Canvas/ScoreText", "ScoreMult", 1);
    Earn(game, 120);
    {
      // What is on disk at that moment, as the next process would find it: the diamonds and
      // the level they paid for, in the same commit.
      auto seen = bd::SqlitePrefs::Open(dir.File("prefs.db"));
      EXPECT_EQ(seen->GetInt("Diamsus"), 120);
      EXPECT_EQ(seen->Pending(SaveSystem::kPendingLevel), c.completed ? std::optional<int>(2) : std::nullopt);
    }
    if (c.levelWritten) game.Call("Level", "saveLevelPlusUn");

    // The next start of the game: a fresh process over the same files.
    bdtest::ResetGameStatics();
    game.Reload();
    EXPECT_EQ(levelPlayer::thelevel, c.levelAfter);
    EXPECT_EQ(SavedLevel(game.SavePath()), c.levelAfter);
    EXPECT_EQ(disk->GetInt("Diamsus"), 120);
    EXPECT_EQ(disk->Pending(SaveSystem::kPendingLevel), std::nullopt) << "the debt is paid once";
    EXPECT_FALSE(disk->All().contains(SaveSystem::kPendingLevel)) << "not one of the preferences";
  }
}

// The counter saturates at the ends of the int range, like the score, instead of turning over;
// so does the commit of a counter onto a stored balance.
TEST(SharedProgressTest, TheDiamondCounterSaturatesInsteadOfWrapping) {
  struct Case {
    const char* what;
    int balance;
    const char* operation;
    int amount;
    int shown;
  };
  const Case cases[] = {
      {"adding past the top", kMax - 10, "ScoreDiamsouInc", 100, kMax},
      {"the finish's adding past the top", kMax - 1, "ScoreDiamsouFin", kMax, kMax},
      {"taking past the bottom", kMin + 5, "ScoreDiamsouDec", 100, kMin},
      {"taking a negative amount past the top", kMax - 5, "ScoreDiamsouDec", -100, kMax},
      {"an ordinary amount", 40, "ScoreDiamsouInc", 2, 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneTestContext game({.prefs = {{"Diamsus", c.balance}}});
    game.LoadLevel();
    game.Call("DiamsText", c.operation, c.amount);
    EXPECT_EQ(game.Get<ScoreDiams>("DiamsText").i, c.shown);
    EXPECT_EQ(game.Text("DiamsText"), std::to_string(c.shown));
    game.Call("DiamsText", "SaveDiams");
    EXPECT_EQ(game.prefs.GetInt("Diamsus"), c.shown);
  }

  // A run's gain committed onto a balance another commit raised meanwhile stops at the top too.
  SceneTestContext game({.prefs = {{"Diamsus", 0}}});
  game.LoadLevel();
  game.Call("DiamsText", "ScoreDiamsouInc", 1000);
  game.prefs.SetInt("Diamsus", kMax - 10);
  game.Call("DiamsText", "SaveDiams");
  EXPECT_EQ(game.prefs.GetInt("Diamsus"), kMax);
}

}  // namespace
}  // namespace game
