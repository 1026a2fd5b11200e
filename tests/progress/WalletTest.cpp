/*
 * Plays purchases and diamond pickups in the level scene and checks that the stored prefs, the
 * hub's fields and the on-screen labels agree afterwards. A test stores its starting values, loads
 * the level so that the scene takes them up, then calls a component's method by name. The counter
 * adds to its label first and reaches the prefs only on a separate commit. Reloading starts the
 * scene again from the prefs, which shows what was really kept.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "progress/GameStatus.h"
#include "progress/ScoreDiams.h"
#include "support/SceneTestContext.h"

namespace game {
namespace {

using bdtest::SceneTestContext;
using Store = std::map<std::string, int>;

// The level scene with a kick level and a balance already stored.
void Start(SceneTestContext& game, int kick, int diamonds) {
  // Both values must be stored before LoadLevel, because the scene reads them while it starts. A
  // balance stored later stays unknown to the hub until something refreshes it.
  game.prefs.SetInt("Kicklvl", kick);
  game.prefs.SetInt("Diamsus", diamonds);
  game.LoadLevel();
}

// The price label shows the cost of the next level, not of the one just bought: paying 500 at
// level 1 leaves it at 700. Buying from level 9 with 6500 costs 6000, leaves 500 and reaches level
// 10, where the label reads 7000 although no further level is sold.
TEST(KickUpgradeTest, PurchaseAtTheEdgesOfThePriceAndTheTopLevel) {
  struct Case {
    const char* what;
    int kick, diamonds;
    int kickAfter, diamondsAfter;
    const char* caption;
    const char* price;
    const char* max;
  };
  // Level 12 shows a price of 0 and still sells nothing with 100000 diamonds, so it is the level
  // that blocks the purchase there, not the price. Below the bottom the same price of 0 does let
  // the level rise, from -1 to 0.
  const Case cases[] = {
      {"one short of the price", 1, 499, 1, 499, "LVL 1", "500", ""},
      {"exactly the price", 1, 500, 2, 0, "LVL 2", "700", ""},
      {"buys the top level", 9, 6500, 10, 500, "LVL 10", "7000", "MAX"},
      {"already at the top", 10, 100000, 10, 100000, "LVL 10", "7000", "MAX"},
      {"above the top", 12, 100000, 12, 100000, "LVL 12", "0", "MAX"},
      // Below 1 the table is not consulted: the price stays 0, so the purchase is free.
      {"below the bottom", -1, 300, 0, 300, "LVL 0", "0", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneTestContext game;
    Start(game, c.kick, c.diamonds);
    game.Call("GameStatus", "SaveKicklvl");

    EXPECT_EQ(game.prefs.GetInt("Kicklvl"), c.kickAfter);
    EXPECT_EQ(game.prefs.GetInt("Diamsus"), c.diamondsAfter);
    EXPECT_EQ(game.Hub().Diamsus, c.diamondsAfter);
    EXPECT_EQ(game.Text("KickTxt2"), c.caption);
    EXPECT_EQ(game.Text("KickTxtgris2"), c.caption);
    EXPECT_EQ(game.Text("KickTextgris"), c.price);
    EXPECT_EQ(game.Text("Maxgris"), c.max);
    EXPECT_EQ(game.Text("DiamsText"), std::to_string(c.diamondsAfter));
  }
}

TEST(KickUpgradeTest, AtTheTopAFurtherPurchaseChangesNothing) {
  SceneTestContext game;
  Start(game, 9, 6500);
  game.Call("GameStatus", "SaveKicklvl");
  // Comparing the whole store, not just two keys, also catches a refused purchase that adds or
  // alters some other entry.
  const Store afterFirst = game.prefs.All();
  ASSERT_EQ(afterFirst.at("Kicklvl"), 10);

  game.Call("GameStatus", "SaveKicklvl");
  EXPECT_EQ(game.prefs.All(), afterFirst);
  EXPECT_EQ(game.Text("KickTxt2"), "LVL 10");
  EXPECT_EQ(game.Text("KickTextgris"), "7000");
  EXPECT_EQ(game.Text("Maxgris"), "MAX");
  EXPECT_EQ(game.Text("DiamsText"), "500");
}

TEST(KickUpgradeTest, TheWholeClimbCostsThePriceTable) {
  SceneTestContext game;
  Start(game, 1, 23700);
  // Entry level - 1 is the price of leaving that level, so 6000 buys level 10. The nine prices add
  // up to 23700, the starting balance, so the last purchase needs every diamond that is left.
  const int prices[] = {500, 700, 1000, 1500, 2000, 3000, 4000, 5000, 6000};
  int balance = 23700;
  for (int level = 1; level <= 9; ++level) {
    SCOPED_TRACE(level);
    // Read before each purchase, the label must already hold the new price. The purchase itself
    // redraws it, as no refresh is called inside the loop.
    EXPECT_EQ(game.Text("KickTextgris"), std::to_string(prices[level - 1]));
    game.Call("GameStatus", "SaveKicklvl");
    balance -= prices[level - 1];
    EXPECT_EQ(game.prefs.GetInt("Kicklvl"), level + 1);
    EXPECT_EQ(game.prefs.GetInt("Diamsus"), balance);
  }
  EXPECT_EQ(balance, 0);
  EXPECT_EQ(game.Text("KickTextgris"), "7000");
  // The new level outlasts the scene.
  game.Reload();
  EXPECT_EQ(game.Hub().Kicklvl, 10);
  EXPECT_EQ(game.Text("KickTxt2"), "LVL 10");
  EXPECT_EQ(game.Text("Maxgris"), "MAX");
}

TEST(KickUpgradeTest, RefreshShowsThePriceOnlyWhenItCanBePaid) {
  struct Case {
    int kick, diamonds;
    const char* price;  // what the price label reads after ActDesacKick
  };
  const Case cases[] = {
      {2, 699, "untouched"},
      {2, 700, "700"},
      {2, 5000, "700"},
      {9, 6000, "6000"},
      {10, 100000, "untouched"},  // nothing left to buy
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.kick << ", balance " << c.diamonds);
    SceneTestContext game;
    Start(game, c.kick, 0);
    // The marker goes in after loading, since the scene's start may write the label too. If it
    // survives, the refresh left the label alone: 699 is one short of the 700 asked at level 2.
    game.Object("KickTextgris").Get<bd::Label>().text = "untouched";
    game.prefs.SetInt("Diamsus", c.diamonds);  // earned since the panel was last drawn
    game.Call("GameStatus", "ActDesacKick");
    EXPECT_EQ(game.Text("KickTextgris"), c.price);
    // The hub loaded a balance of 0, so this match means that the refresh read the prefs again,
    // even in the rows where the label is not written.
    EXPECT_EQ(game.Hub().Diamsus, c.diamonds);
  }
}

TEST(DiamondCounterTest, AddingAndCommittingRaisesTheBalance) {
  for (const char* add : {"ScoreDiamsouInc", "ScoreDiamsouFin"}) {
    SCOPED_TRACE(add);
    SceneTestContext game;
    game.prefs.SetInt("Diamsus", 250);
    game.LoadLevel();
    EXPECT_EQ(game.Text("DiamsText"), "250");

    // The two add methods must act alike: 250 plus twice 50 shows 350, while the store keeps 250
    // until SaveDiams.
    game.Call("DiamsText", add, 50);
    game.Call("DiamsText", add, 50);
    EXPECT_EQ(game.Text("DiamsText"), "350");
    EXPECT_EQ(game.prefs.GetInt("Diamsus"), 250);  // nothing stored until committed

    game.Call("DiamsText", "SaveDiams");
    EXPECT_EQ(game.prefs.GetInt("Diamsus"), 350);
    EXPECT_EQ(game.Hub().Diamsus, 350);
    EXPECT_EQ(game.Object("DiamsText").Get<ScoreDiams>().i, 350);
    EXPECT_EQ(game.Text("DiamsText"), "350");
  }
}

// Nothing clamps at zero on the way: taking 400 from 100 shows -300, stores -300 and loads as -300
// again.
TEST(DiamondCounterTest, BalancesMayGoNegative) {
  SceneTestContext game;
  game.prefs.SetInt("Diamsus", 100);
  game.LoadLevel();
  game.Call("DiamsText", "ScoreDiamsouDec", 400);
  EXPECT_EQ(game.Text("DiamsText"), "-300");
  game.Call("DiamsText", "SaveDiams");
  EXPECT_EQ(game.prefs.GetInt("Diamsus"), -300);

  game.Reload();
  EXPECT_EQ(game.Hub().Diamsus, -300);
  EXPECT_EQ(game.Text("DiamsText"), "-300");
}

TEST(DiamondCounterTest, UncommittedDiamondsAreLostWhenTheCounterIsShownAgain) {
  SceneTestContext game;
  game.prefs.SetInt("Diamsus", 40);
  game.LoadLevel();
  game.Call("DiamsText", "ScoreDiamsouInc", 60);
  ASSERT_EQ(game.Text("DiamsText"), "100");

  // Switching the counter off and on makes it read the stored 40 again, which drops the 60 added.
  // The reload further down loses a second uncommitted 60 in the same way.
  bd::SceneObject& counter = game.Object("DiamsText");
  counter.SetActive(false);
  counter.SetActive(true);
  EXPECT_EQ(game.Text("DiamsText"), "40");

  game.Call("DiamsText", "ScoreDiamsouInc", 60);
  game.Reload();
  EXPECT_EQ(game.Text("DiamsText"), "40");
  EXPECT_EQ(game.prefs.GetInt("Diamsus"), 40);
}

TEST(DiamondCounterTest, SaveStoresTheBalanceAndShowsItOnTheCounter) {
  SceneTestContext game;
  game.prefs.SetInt("Kicklvl", 10);
  game.LoadLevel();
  // Loading at level 10 may already have filled this label, so it is blanked first. The MAX found
  // at the end then has to come from Save, which redraws the kick panel as well as the balance.
  game.Object("Maxgris").Get<bd::Label>().text = "";
  game.Call("GameStatus", "Save", 42);
  EXPECT_EQ(game.prefs.GetInt("Diamsus"), 42);
  EXPECT_EQ(game.Hub().Diamsus, 42);
  EXPECT_EQ(game.Text("DiamsText"), "42");
  EXPECT_EQ(game.Text("Maxgris"), "MAX");
}

}  // namespace
}  // namespace game
