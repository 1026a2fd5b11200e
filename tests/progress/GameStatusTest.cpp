/*
 * Loads scenes holding the GameStatus hub and checks what it reads from the preference store, what
 * it writes back, which captions and prices it shows, and which progression events it sends. The
 * store or the save file is filled before the scene loads, because the hub and the level counter
 * take their values at start; a later change to the store reaches the hub through LoadPrefs. The
 * hub pointer, the level counter and the last level sent are static, so they can be read without
 * the scene and may outlast it.
 */
#include "progress/GameStatus.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/scene/Value.h"
#include "progress/Player.h"
#include "progress/levelPlayer.h"
#include "support/SceneTestContext.h"

namespace game {
namespace {

using bdtest::SceneTestContext;
using Store = std::map<std::string, int>;

// Just the hub and the labels it writes at start; the greyed kick button is there only when asked
// for, since the "MAX" caption depends on it being set.
std::string KickOnlyScene(bool withGreyButton) {
  // The string stops right after the hub's last field, so that one more field can still be
  // appended to the same mapping.
  std::string yaml = R"(
objects:
  - name: GameStatus
    components:
      - GameStatus:
          KickTxt2: KickTxt2
          KickTxtgris2: KickTxtgris2
          Maxgris: Maxgris
          KickTextgris: KickTextgris
          DiamsText: DiamsText
)";
  // The ten spaces line the key up with the hub's other fields; another indent would take it out
  // of that mapping.
  if (withGreyButton) yaml += "          KickButtongris: KickButtongris\n";
  // Goes back to the object list. The KickButtongris object is there in both variants; only the
  // hub's reference to it differs.
  yaml += R"(
  - {name: KickTxt2, components: [{Label: {text: "-"}}]}
  - {name: KickTxtgris2, components: [{Label: {text: "-"}}]}
  - {name: Maxgris, components: [{Label: {text: "as the scene left it"}}]}
  - {name: KickTextgris, components: [{Label: {text: "-"}}]}
  - {name: DiamsText, components: [{Label: {text: "-"}}, {ScoreDiams: {}}]}
  - {name: KickButtongris}
)";
  return yaml;
}

// Every field of the hub as the driver would print it, for comparing whole states.
std::map<std::string, std::string> Fields(const GameStatus& hub) {
  // Walks the class's own field table, so a field added to that table is compared without a change
  // here.
  std::map<std::string, std::string> out;
  for (const bd::FieldInfo& f : hub.Class().fields) out[f.name] = bd::FormatValue(f.get(hub));
  return out;
}

TEST(GameStatusStartTest, FirstLaunchStoresOnlyTheKickLevelAndTheChosenSkin) {
  SceneTestContext game;
  game.LoadLevel();
  const GameStatus& hub = game.Hub();

  // The hub writes two keys; the level plan keeps the install's layout seed beside them.
  Store stored = game.prefs.All();
  // The seed differs between installs, so it is only required to be positive (a missing key would
  // read 0 here), then erased to let the rest be compared exactly.
  EXPECT_GT(stored["InstallSeed"], 0);
  stored.erase("InstallSeed");
  EXPECT_EQ(stored, (Store{{"Kicklvl", 1}, {"SkinsChoose", 1}}));
  EXPECT_EQ(GameStatus::instance, &hub);
  EXPECT_EQ(game.analytics.initializeCount, 1);
  // The level's flow reports the start of the level; nothing else is sent.
  ASSERT_EQ(game.analytics.events.size(), 1u);
  EXPECT_EQ(game.analytics.events[0].status, bd::ProgressionStatus::Start);
  EXPECT_EQ(game.analytics.events[0].progression, "Level 1");
  EXPECT_EQ(game.engine().time().targetFrameRate(), 60);

  EXPECT_EQ(hub.Kicklvl, 1);
  EXPECT_EQ(hub.SkinsChoose, 1);
  EXPECT_EQ(hub.HowMuchKick, 500);
  EXPECT_EQ(hub.HowMuch, 5000);
  EXPECT_EQ(hub.Diamsus, 0);
  EXPECT_EQ(hub.KickString, "LVL 1");
  // Of the nine flags only this one is 1 with nothing stored.
  EXPECT_EQ(hub.BTPax, 1);
  for (int flag : {hub.VOLax, hub.FLICax, hub.OLEax, hub.SUITax, hub.PRISONax, hub.BOXax, hub.FLOXax,
                   hub.SURPRISEax}) {
    EXPECT_EQ(flag, 0);
  }

  EXPECT_EQ(game.Text("KickTxt2"), "LVL 1");
  EXPECT_EQ(game.Text("KickTxtgris2"), "LVL 1");
  EXPECT_EQ(game.Text("KickTextgris"), "500");
  EXPECT_EQ(game.Text("DiamsText"), "0");
}

TEST(GameStatusStartTest, TopKickLevelShowsMaxOnlyWhenTheGreyButtonIsSet) {
  // The level is 10 in both passes, so only the button reference can explain a different Maxgris;
  // the captions and the price stay the same.
  for (bool withGreyButton : {true, false}) {
    SCOPED_TRACE(withGreyButton ? "grey button set" : "grey button unset");
    SceneTestContext game;
    game.prefs.SetInt("Kicklvl", 10);
    game.Load(KickOnlyScene(withGreyButton));

    EXPECT_EQ(game.Text("KickTxt2"), "LVL 10");
    EXPECT_EQ(game.Text("KickTxtgris2"), "LVL 10");
    EXPECT_EQ(game.Text("KickTextgris"), "7000");
    EXPECT_EQ(game.Text("Maxgris"), withGreyButton ? "MAX" : "as the scene left it");
  }
  // The shipped scene sets the grey button.
  SceneTestContext game;
  game.prefs.SetInt("Kicklvl", 10);
  game.LoadLevel();
  EXPECT_EQ(game.Text("Maxgris"), "MAX");
}

TEST(GameStatusStartTest, OnlyAStoredZeroIsReplacedOtherValuesAreUsedAsRead) {
  struct Case {
    const char* what;
    // An empty optional skips SetInt, which keeps an absent key and a stored 0 as separate cases;
    // both end as 1.
    std::optional<int> kick, skin;  // stored before the start; nullopt: key absent
    int kickAfter, skinAfter;       // in the store and the hub after the start
    const char* caption;
    const char* price;  // outside 1..10 the price stays at its initial 0
    // Empty for 1, 4 and -3, "MAX" for 11 as well as for the 10 tested above, so the caption is
    // not tied to exactly 10.
    const char* max;
  };
  const Case cases[] = {
      {"absent", std::nullopt, std::nullopt, 1, 1, "LVL 1", "500", ""},
      {"zero", 0, 0, 1, 1, "LVL 1", "500", ""},
      {"in range", 4, 6, 4, 6, "LVL 4", "1500", ""},
      {"negative", -3, -2, -3, -2, "LVL -3", "0", ""},
      {"above the top", 11, 12, 11, 12, "LVL 11", "0", "MAX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneTestContext game;
    if (c.kick) game.prefs.SetInt("Kicklvl", *c.kick);
    if (c.skin) game.prefs.SetInt("SkinsChoose", *c.skin);
    game.LoadLevel();
    const GameStatus& hub = game.Hub();

    // Store and hub are both checked: a replaced 0 has to be written back, not just corrected in
    // memory.
    EXPECT_EQ(game.prefs.GetInt("Kicklvl"), c.kickAfter);
    EXPECT_EQ(game.prefs.GetInt("SkinsChoose"), c.skinAfter);
    EXPECT_EQ(hub.Kicklvl, c.kickAfter);
    EXPECT_EQ(hub.SkinsChoose, c.skinAfter);
    EXPECT_EQ(game.Text("KickTxt2"), c.caption);
    EXPECT_EQ(game.Text("KickTxtgris2"), c.caption);
    EXPECT_EQ(game.Text("KickTextgris"), c.price);
    EXPECT_EQ(game.Text("Maxgris"), c.max);
  }
}

TEST(GameStatusStartTest, LoadsEveryMirroredValueFromTheStore) {
  SceneTestContext game;
  // BTPax is left out on purpose of the keys, yet is expected as 1 below. InstallSeed is given
  // because the level plan would otherwise add it and the store would no longer equal this map.
  const Store stored = {{"Diamsus", 1234}, {"Kicklvl", 3},  {"SkinsChoose", 5}, {"VOLax", 1},
                        {"FLICax", 0},     {"OLEax", 1},    {"SUITax", 1},      {"PRISONax", 0},
                        {"BOXax", 1},      {"FLOXax", 0},   {"SURPRISEax", 1},  {"InstallSeed", 99}};
  for (const auto& [k, v] : stored) game.prefs.SetInt(k, v);
  game.LoadLevel();
  const GameStatus& hub = game.Hub();

  EXPECT_EQ(game.prefs.All(), stored);  // nothing written when no key reads 0
  EXPECT_EQ(hub.Diamsus, 1234);
  // The price does not rise by a fixed step: these tests expect 500, 1000, 1500, 4000 and 7000 at
  // levels 1, 3, 4, 7 and 10.
  EXPECT_EQ(hub.HowMuchKick, 1000);
  EXPECT_EQ(hub.SkinsChoose, 5);
  EXPECT_EQ((std::vector<int>{hub.BTPax, hub.VOLax, hub.FLICax, hub.OLEax, hub.SUITax, hub.PRISONax,
                              hub.BOXax, hub.FLOXax, hub.SURPRISEax}),
            (std::vector<int>{1, 1, 0, 1, 1, 0, 1, 0, 1}));
  EXPECT_EQ(game.Text("KickTextgris"), "1000");
  EXPECT_EQ(game.Text("DiamsText"), "1234");  // the counter copies the balance after the hub's start
}

TEST(GameStatusLoadPrefsTest, RunningTwiceGivesWhatRunningOnceGives) {
  SceneTestContext game;
  for (const auto& [k, v] : Store{{"Diamsus", 4321}, {"Kicklvl", 7}, {"SkinsChoose", 3}, {"FLICax", 1}}) {
    game.prefs.SetInt(k, v);
  }
  game.LoadLevel();
  GameStatus& hub = game.Hub();

  game.Call("GameStatus", "LoadPrefs");
  // A copy as text is needed, since hub refers to the live object that the second call changes.
  const auto once = Fields(hub);
  const std::vector<std::string> labelsOnce = {game.Text("KickTxt2"), game.Text("KickTxtgris2"),
                                               game.Text("KickTextgris"), game.Text("Maxgris")};
  game.Call("GameStatus", "LoadPrefs");
  EXPECT_EQ(Fields(hub), once);
  EXPECT_EQ((std::vector<std::string>{game.Text("KickTxt2"), game.Text("KickTxtgris2"),
                                      game.Text("KickTextgris"), game.Text("Maxgris")}),
            labelsOnce);
  // Fixed values as well, because two runs that left the labels equally wrong would still match
  // each other.
  EXPECT_EQ(labelsOnce[0], "LVL 7");
  EXPECT_EQ(labelsOnce[2], "4000");
}

TEST(GameStatusLoadPrefsTest, LeavesSkinOneAndTheDiamondCounterAlone) {
  SceneTestContext game;
  game.prefs.SetInt("Diamsus", 100);
  game.LoadLevel();
  GameStatus& hub = game.Hub();

  // The start set this to 1; a 0 that survives LoadPrefs shows the call does not touch it.
  hub.BTPax = 0;
  game.prefs.SetInt("Diamsus", 900);
  game.prefs.SetInt("BOXax", 1);
  game.Call("GameStatus", "LoadPrefs");

  EXPECT_EQ(hub.Diamsus, 900);
  EXPECT_EQ(hub.BOXax, 1);
  EXPECT_EQ(hub.BTPax, 0);
  // The counter copied 100 at its start and LoadPrefs does not refresh it, though the hub itself
  // now holds 900.
  EXPECT_EQ(game.Text("DiamsText"), "100");
}

TEST(GameStatusProgressionTest, EventsCarryTheLevelCounter) {
  SceneTestContext game;
  // Written before the load, as the level counter gets its 12 from the save file at start.
  bdtest::WriteBytes(game.SavePath(), EncodePlayer(Player(12), kGameLibraryName));
  game.LoadLevel();
  ASSERT_EQ(levelPlayer::thelevel, 12);
  game.analytics.events.clear();  // the flow's own start event

  game.Call("GameStatus", "GAStart");
  // A score of 0 must arrive as 0, distinct from the missing score of a start or a fail.
  game.Call("GameStatus", "GAComplete", 0);
  game.Call("GameStatus", "GAFail");
  // Set directly with no reload, so the next event shows that the counter is read at the moment of
  // the call.
  levelPlayer::thelevel = -3;  // decimal text keeps the sign
  game.Call("GameStatus", "GAComplete", 250);

  const auto& ev = game.analytics.events;
  ASSERT_EQ(ev.size(), 4u);
  EXPECT_EQ(ev[0].status, bd::ProgressionStatus::Start);
  EXPECT_EQ(ev[0].progression, "Level 12");
  EXPECT_EQ(ev[0].score, std::nullopt);
  EXPECT_EQ(ev[1].status, bd::ProgressionStatus::Complete);
  EXPECT_EQ(ev[1].progression, "Level 12");
  EXPECT_EQ(ev[1].score, 0);
  EXPECT_EQ(ev[2].status, bd::ProgressionStatus::Fail);
  EXPECT_EQ(ev[2].progression, "Level 12");
  EXPECT_EQ(ev[2].score, std::nullopt);
  EXPECT_EQ(ev[3].progression, "Level -3");
  EXPECT_EQ(ev[3].score, 250);
  // Holds the level of the last event sent, here the -3 of the second GAComplete.
  EXPECT_EQ(GameStatus::TheLevelMan, -3);
}

TEST(GameStatusProgressionTest, TheHubOfTheNewSceneReplacesTheOldOne) {
  SceneTestContext game;
  game.LoadLevel();
  game.Call("GameStatus", "GAStart");
  // Cleared by hand so that the check after the reload passes only if the new hub sets the pointer
  // itself.
  GameStatus::instance = nullptr;
  game.Reload();
  EXPECT_EQ(GameStatus::instance, &game.Hub());
  EXPECT_EQ(GameStatus::TheLevelMan, 1);  // the last level sent outlasts the scene
}

}  // namespace
}  // namespace game
