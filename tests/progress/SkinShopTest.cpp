#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "progress/GameStatus.h"
#include "support/SceneTestContext.h"

namespace game {
namespace {

using bdtest::SceneTestContext;
using Store = std::map<std::string, int>;

// Skin number to the base name of its objects; skin n's key is the name followed by "ax".
const char* const kSkinName[10] = {"", "BTP", "VOL", "FLIC", "OLE", "SUIT", "PRISON", "BOX", "FLOX", "SURPRISE"};

std::string Key(int skin) { return std::string(kSkinName[skin]) + "ax"; }
std::string Variant(int skin, int variant) {
  return std::string("Skins/") + kSkinName[skin] + (variant == 1 ? "" : std::to_string(variant));
}

// The shipped level with its shop open, as the menu's shop button leaves it (the shop's objects
// only show while it is open).
void LoadWithShopOpen(SceneTestContext& game) {
  game.LoadLevel();
  game.Object("Menu/Shop").SetActive(true);
}

void Own(SceneTestContext& game, std::initializer_list<int> skins) {
  for (int s : skins) game.prefs.SetInt(Key(s), 1);
}

std::set<int> OwnedInStore(SceneTestContext& game) {
  std::set<int> owned;
  for (int s = 2; s <= 9; ++s) {
    if (game.prefs.GetInt(Key(s)) == 1) owned.insert(s);
  }
  return owned;
}

// The shop as the player sees it: variant 4 for owned skins and 3 for the rest, and variants 1, 2
// and 5 for the chosen skin only.
void ExpectShopShows(SceneTestContext& game, const std::set<int>& owned, int chosen) {
  for (int s = 1; s <= 9; ++s) {
    SCOPED_TRACE(kSkinName[s]);
    const bool isOwned = s == 1 || owned.count(s);
    EXPECT_EQ(game.Active(Variant(s, 3)), !isOwned);
    EXPECT_EQ(game.Active(Variant(s, 4)), isOwned);
    for (int v : {1, 2, 5}) EXPECT_EQ(game.Active(Variant(s, v)), s == chosen) << "variant " << v;
  }
}

TEST(SkinShopTest, EmptyStoreShowsOnlySkinOneOwnedAndNoWayToBuy) {
  SceneTestContext game;
  LoadWithShopOpen(game);
  game.Call("GameStatus", "ActDesacShop");
  ExpectShopShows(game, {}, 1);
  EXPECT_FALSE(game.Active("BuyButton"));
  EXPECT_TRUE(game.Active("CantBuyButton"));
}

TEST(SkinShopTest, TheBuyButtonNeedsFiveThousandDiamonds) {
  for (int balance : {0, 4999, 5000, 80000}) {
    SCOPED_TRACE(balance);
    SceneTestContext game;
    game.prefs.SetInt("Diamsus", balance);
    LoadWithShopOpen(game);
    game.Call("GameStatus", "ActDesacShop");
    EXPECT_EQ(game.Active("BuyButton"), balance >= 5000);
    EXPECT_EQ(game.Active("CantBuyButton"), balance < 5000);
  }
}

TEST(SkinShopTest, BuyingGivesOneRandomSkinForFiveThousand) {
  SceneTestContext game;
  game.prefs.SetInt("Diamsus", 5000);
  LoadWithShopOpen(game);
  game.Call("GameStatus", "ActDesacShop");
  ASSERT_TRUE(game.Active("BuyButton"));

  game.Call("GameStatus", "BuyNewSkin");
  const std::set<int> owned = OwnedInStore(game);
  ASSERT_EQ(owned.size(), 1u);
  const int bought = *owned.begin();
  EXPECT_EQ(game.prefs.GetInt("Diamsus"), 0);
  EXPECT_EQ(game.Text("DiamsText"), "0");
  EXPECT_EQ(game.Hub().Diamsus, 0);

  // Until the shop is refreshed the hub still counts the skin as not owned, so it cannot be worn.
  game.Call("GameStatus", "SaveSkinsChoose", bought);
  EXPECT_EQ(game.prefs.GetInt("SkinsChoose"), 1);

  game.Call("GameStatus", "ActDesacShop");
  ExpectShopShows(game, owned, 1);
  EXPECT_TRUE(game.Active("CantBuyButton"));
  EXPECT_FALSE(game.Active("BuyButton"));

  game.Call("GameStatus", "SaveSkinsChoose", bought);
  EXPECT_EQ(game.prefs.GetInt("SkinsChoose"), bought);
  ExpectShopShows(game, owned, bought);
}

TEST(SkinShopTest, BuyingDoesNotCheckTheBalance) {
  SceneTestContext game;
  game.prefs.SetInt("Diamsus", 1200);
  LoadWithShopOpen(game);
  game.Call("GameStatus", "BuyNewSkin");
  EXPECT_EQ(OwnedInStore(game).size(), 1u);
  EXPECT_EQ(game.prefs.GetInt("Diamsus"), -3800);
  EXPECT_EQ(game.Text("DiamsText"), "-3800");
}

TEST(SkinShopTest, TheLastSkinMissingIsTheOneBought) {
  SceneTestContext game;
  game.prefs.SetInt("Diamsus", 5000);
  Own(game, {2, 3, 4, 5, 7, 8, 9});
  LoadWithShopOpen(game);
  game.Call("GameStatus", "BuyNewSkin");
  EXPECT_EQ(game.prefs.GetInt("PRISONax"), 1);
  EXPECT_EQ(game.prefs.GetInt("Diamsus"), 0);
}

TEST(SkinShopTest, WithEverySkinOwnedNothingIsSold) {
  SceneTestContext game;
  game.prefs.SetInt("Diamsus", 20000);
  Own(game, {2, 3, 4, 5, 6, 7, 8, 9});
  LoadWithShopOpen(game);
  game.Call("GameStatus", "ActDesacShop");
  EXPECT_FALSE(game.Active("BuyButton"));
  EXPECT_FALSE(game.Active("CantBuyButton"));
  ExpectShopShows(game, {2, 3, 4, 5, 6, 7, 8, 9}, 1);

  const Store before = game.prefs.All();
  game.Call("GameStatus", "BuyNewSkin");
  EXPECT_EQ(game.prefs.All(), before);
  EXPECT_EQ(game.Hub().Diamsus, 20000);
  EXPECT_EQ(game.Text("DiamsText"), "20000");
}

TEST(SkinShopTest, OnlyOwnedSkinsCanBeChosen) {
  struct Case {
    int choose;
    int storedAfter;  // "SkinsChoose" after the choice; it starts at 3
  };
  const Case cases[] = {
      {4, 3},   // not owned
      {5, 5},   // owned
      {1, 1},   // always owned
      {0, 3},   // not a skin
      {10, 3},  // not a skin
      {-1, 3},  // not a skin
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choose);
    SceneTestContext game;
    game.prefs.SetInt("SkinsChoose", 3);
    Own(game, {3, 5});
    LoadWithShopOpen(game);
    game.Call("GameStatus", "ActDesacShop");
    ExpectShopShows(game, {3, 5}, 3);

    game.Call("Runner", "SaveSkins", c.choose);  // the runner passes the choice to the hub
    EXPECT_EQ(game.prefs.GetInt("SkinsChoose"), c.storedAfter);
    ExpectShopShows(game, {3, 5}, c.storedAfter);
    // The runner keeps its model until the scene starts again.
    EXPECT_TRUE(game.Active("Runner/Model/FLIC"));
  }
}

TEST(SkinShopTest, TheRunnerWearsTheChosenSkinAtStart) {
  struct Case {
    int stored;
    const char* model;  // the only active model, or none
  };
  const Case cases[] = {{7, "BOX"}, {1, "BTP"}, {2, "VOL"}, {3, "FLIC"}, {9, "SURPRISE"}, {12, nullptr}, {-4, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    SceneTestContext game;
    game.prefs.SetInt("SkinsChoose", c.stored);
    LoadWithShopOpen(game);
    for (int s = 1; s <= 9; ++s) {
      const std::string model = std::string("Runner/Model/") + kSkinName[s];
      EXPECT_EQ(game.Active(model), c.model && model == std::string("Runner/Model/") + c.model) << model;
    }
    const auto& lines = game.log.lines();
    const auto important = std::find(lines.begin(), lines.end(), "important" + std::to_string(c.stored));
    ASSERT_NE(important, lines.end());
    ASSERT_NE(important + 1, lines.end());
    EXPECT_EQ(*(important + 1), std::to_string(c.stored));
  }
}

TEST(SkinShopTest, ANewChoiceReachesTheRunnerAtTheNextStart) {
  SceneTestContext game;
  Own(game, {7});
  LoadWithShopOpen(game);
  game.Call("GameStatus", "ActDesacShop");
  game.Call("Runner", "SaveSkins", 7);
  EXPECT_TRUE(game.Active("Runner/Model/BTP"));
  EXPECT_FALSE(game.Active("Runner/Model/BOX"));

  game.Reload();
  EXPECT_FALSE(game.Active("Runner/Model/BTP"));
  EXPECT_TRUE(game.Active("Runner/Model/BOX"));
  EXPECT_TRUE(game.log.Contains("important7"));
}

// The draw retries owned skins, so each skin still to buy is equally likely. Loose bounds: with a
// fixed seed this is deterministic, and the bounds are many deviations wide.
TEST(SkinShopTest, TheSkinBoughtIsUniformOverThoseNotOwned) {
  SceneTestContext game({.seed = 2024});
  Own(game, {3, 6});
  LoadWithShopOpen(game);
  game.Call("GameStatus", "ActDesacShop");  // the hub now counts 3 and 6 as owned
  GameStatus& hub = game.Hub();

  constexpr int kDraws = 6000;
  std::map<int, int> bought;
  for (int draw = 0; draw < kDraws; ++draw) {
    hub.BuyNewSkin();
    for (int s : {2, 4, 5, 7, 8, 9}) {
      if (game.prefs.GetInt(Key(s)) == 1) {
        ++bought[s];
        game.prefs.SetInt(Key(s), 0);
      }
    }
  }
  EXPECT_EQ(game.prefs.GetInt("Diamsus"), -5000 * kDraws);
  EXPECT_EQ(bought.count(3) + bought.count(6), 0u);
  int total = 0;
  for (int s : {2, 4, 5, 7, 8, 9}) {
    EXPECT_GT(bought[s], kDraws / 6 * 7 / 10) << kSkinName[s];
    EXPECT_LT(bought[s], kDraws / 6 * 13 / 10) << kSkinName[s];
    total += bought[s];
  }
  EXPECT_EQ(total, kDraws);  // exactly one skin per purchase
}

}  // namespace
}  // namespace game
