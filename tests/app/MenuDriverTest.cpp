// The start menu as a finger uses it: the real binary and level, driver taps on the buttons (the
// same path as a touch on the glass), the preference store read back with `prefs`.

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/DriverScript.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

using bdtest::TempDir;

std::vector<std::string> RunScript(const std::string& dataDir, const std::string& script) {
  return bdtest::RunDriverScript(dataDir, script);
}

const char* const kSkinName[10] = {"", "BTP", "VOL", "FLIC", "OLE", "SUIT", "PRISON", "BOX", "FLOX", "SURPRISE"};

// The skins 2..9 a prefs line says are owned.
std::vector<int> OwnedSkins(const std::string& prefs) {
  std::vector<int> owned;
  for (int s = 2; s <= 9; ++s) {
    if (prefs.find("\"" + std::string(kSkinName[s]) + "ax\":1") != std::string::npos) owned.push_back(s);
  }
  return owned;
}

TEST(MenuDriverTest, TheKickButtonIsGreyedUntilAffordableAndBuysOneLevelATap) {
  TempDir dir;
  const auto out = RunScript(dir.path(), R"(
active Menu/KickPanel/KickButtongris
active Menu/KickPanel/KickButton
text KickTextgris
tap Menu/KickPanel/KickButtongris
frames 3
prefs
state RunFlow
call DiamsText ScoreDiamsouInc 500
call DiamsText SaveDiams
frames 1
active Menu/KickPanel/KickButton
tap Menu/KickPanel/KickButton
frames 3
prefs
text KickTxt2
field Runner PlayerControllerStackColor ForceLvl
active Menu/KickPanel/KickButtongris
text KickTextgris
state RunFlow
)");
  ASSERT_EQ(out.size(), 12u);
  // Empty data directory: greyed, priced 500, and a tap on it buys nothing and starts nothing.
  EXPECT_EQ(out[0], "true");
  EXPECT_EQ(out[1], "false");
  EXPECT_EQ(out[2], "500");
  EXPECT_EQ(out[3], R"({"InstallSeed":17,"Kicklvl":1,"SkinsChoose":1})");
  EXPECT_EQ(out[4], "Ready");
  // 500 committed: bright; one tap buys level 2 and the runner's kick follows at once.
  EXPECT_EQ(out[5], "true");
  EXPECT_EQ(out[6], R"({"Diamsus":0,"InstallSeed":17,"Kicklvl":2,"SkinsChoose":1})");
  EXPECT_EQ(out[7], "LVL 2");
  EXPECT_NEAR(std::stod(out[8]), 1.083333, 1e-6);
  EXPECT_EQ(out[9], "true");  // greyed again: 0 left, the next level costs 700
  EXPECT_EQ(out[10], "700");
  EXPECT_EQ(out[11], "Ready");
}

TEST(MenuDriverTest, AtTheTopLevelTheButtonReadsMaxAndTapsChangeNothing) {
  TempDir dir;
  // Levels 2..9 cost 17700; 6500 more is left for level 10 (6000).
  const auto out = RunScript(dir.path(), R"(
call DiamsText ScoreDiamsouInc 24200
call DiamsText SaveDiams
call GameStatus SaveKicklvl
call GameStatus SaveKicklvl
call GameStatus SaveKicklvl
call GameStatus SaveKicklvl
call GameStatus SaveKicklvl
call GameStatus SaveKicklvl
call GameStatus SaveKicklvl
call GameStatus SaveKicklvl
frames 1
prefs
tap Menu/KickPanel/KickButton
frames 3
prefs
text KickTxtgris2
text Maxgris
active Menu/KickPanel/KickButtongris
active Menu/KickPanel/KickTextgris
tap Menu/KickPanel/KickButtongris
frames 3
prefs
state RunFlow
)");
  ASSERT_EQ(out.size(), 8u);
  EXPECT_EQ(out[0], R"({"Diamsus":6500,"InstallSeed":17,"Kicklvl":9,"SkinsChoose":1})");
  EXPECT_EQ(out[1], R"({"Diamsus":500,"InstallSeed":17,"Kicklvl":10,"SkinsChoose":1})");
  EXPECT_EQ(out[2], "LVL 10");
  EXPECT_EQ(out[3], "MAX");
  EXPECT_EQ(out[4], "true");
  EXPECT_EQ(out[5], "false");  // no price at the top
  EXPECT_EQ(out[6], out[1]);
  EXPECT_EQ(out[7], "Ready");
}

TEST(MenuDriverTest, BuyingASkinThenWearingIt) {
  TempDir dir;
  const auto bought = RunScript(dir.path(), R"(
call DiamsText ScoreDiamsouInc 5000
call DiamsText SaveDiams
tap Menu/ShopButton
frames 3
state Menu
active Menu/Shop/BuyButton
active Menu/Shop/CantBuyButton
tap Menu/Shop/BuyButton
frames 3
prefs
active Menu/Shop/BuyButton
active Menu/Shop/CantBuyButton
active Menu/Shop/RevealFrame
tap Menu/Shop/CantBuyButton
frames 3
prefs
state RunFlow
seconds 2
active Menu/Shop/RevealFrame
)");
  ASSERT_EQ(bought.size(), 10u);
  EXPECT_EQ(bought[0], "ShopOpen");
  EXPECT_EQ(bought[1], "true");
  EXPECT_EQ(bought[2], "false");
  const std::vector<int> owned = OwnedSkins(bought[3]);
  ASSERT_EQ(owned.size(), 1u) << bought[3];
  EXPECT_NE(bought[3].find("\"Diamsus\":0"), std::string::npos) << bought[3];
  EXPECT_EQ(bought[4], "false");
  EXPECT_EQ(bought[5], "true");
  EXPECT_EQ(bought[6], "true");  // the reveal of the skin won
  EXPECT_EQ(bought[7], bought[3]);  // the greyed twin buys nothing
  EXPECT_EQ(bought[8], "Ready");
  EXPECT_EQ(bought[9], "false");  // the reveal is short

  // The next launch: the card of that skin shows it owned; a tap wears it in the shop's preview
  // at once, and closing the shop starts the level again with the runner in it.
  const int skin = owned[0];
  const std::string name = kSkinName[skin];
  const std::string card = "Menu/Shop/Card" + std::to_string(skin);
  const auto worn = RunScript(dir.path(), "tap Menu/ShopButton\nframes 3\nactive Skins/" + name + "4\nactive Skins/" +
                                            name + "3\ntap " + card + "\nframes 3\nprefs\nactive Skins/" + name +
                                            "\nactive Skins/BTP\nactive Runner/Model/" + name +
                                            "\ntap Menu/Shop/Close\nframes 3\nactive Runner/Model/" + name +
                                            "\nactive Runner/Model/BTP\nactive Menu/Shop\nstate RunFlow\n");
  ASSERT_EQ(worn.size(), 10u);
  EXPECT_EQ(worn[0], "true");
  EXPECT_EQ(worn[1], "false");
  EXPECT_NE(worn[2].find("\"SkinsChoose\":" + std::to_string(skin)), std::string::npos) << worn[2];
  EXPECT_EQ(worn[3], "true");
  EXPECT_EQ(worn[4], "false");
  EXPECT_EQ(worn[5], "false");  // the runner's model follows at the next start
  EXPECT_EQ(worn[6], "true");
  EXPECT_EQ(worn[7], "false");
  EXPECT_EQ(worn[8], "false");  // the new start shows the menu, the shop closed
  EXPECT_EQ(worn[9], "Ready");
}

TEST(MenuDriverTest, JustShortOfFiveThousandTheShopSellsNothing) {
  TempDir dir;
  const auto out = RunScript(dir.path(), R"(
call DiamsText ScoreDiamsouInc 4999
call DiamsText SaveDiams
tap Menu/ShopButton
frames 3
active Menu/Shop/BuyButton
active Menu/Shop/CantBuyButton
tap Menu/Shop/CantBuyButton
frames 3
tap Menu/Shop/Card5
frames 3
prefs
tap Menu/Shop/Close
frames 3
active Menu/Shop
state Menu
)");
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[0], "false");
  EXPECT_EQ(out[1], "true");
  // Nothing bought, and a locked card cannot be worn.
  EXPECT_EQ(out[2], R"({"Diamsus":4999,"InstallSeed":17,"Kicklvl":1,"SkinsChoose":1})");
  // Nothing changed: the shop just closes, no new start.
  EXPECT_EQ(out[3], "false");
  EXPECT_EQ(out[4], "Idle");
}

TEST(MenuDriverTest, WithEverySkinOwnedTheShopSaysSoAndSellsNothing) {
  TempDir dir;
  const auto out = RunScript(dir.path(), R"(
call DiamsText ScoreDiamsouInc 45000
call DiamsText SaveDiams
call GameStatus SaveVOL
call GameStatus SaveFLIC
call GameStatus SaveOLE
call GameStatus SaveSUIT
call GameStatus SavePRISON
call GameStatus SaveBOX
call GameStatus SaveFLOX
call GameStatus SaveSURPRISE
tap Menu/ShopButton
frames 3
active Menu/Shop/BuyButton
active Menu/Shop/CantBuyButton
active Menu/Shop/AllOwned
active Skins/SURPRISE4
)");
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0], "false");
  EXPECT_EQ(out[1], "false");
  EXPECT_EQ(out[2], "true");
  EXPECT_EQ(out[3], "true");
}

// Two fingers lifted off the buy button in the same frame with 5000 diamonds: the first tap buys
// and refreshes the shop, so the second finds no buy button under it.
TEST(MenuDriverTest, TwoFingersOnTheBuyButtonBuyOneSkin) {
  TempDir dir;
  // BuyButton sits at canvas (0, -700): pixel (540, 1660) on the headless screen.
  const auto out = RunScript(dir.path(), R"(
call DiamsText ScoreDiamsouInc 5000
call DiamsText SaveDiams
tap Menu/ShopButton
frames 3
touch began 540 1660 4
touch began 560 1650 5
frames 1
touch ended 540 1660 4
touch ended 560 1650 5
frames 3
prefs
field GameStatus GameStatus Diamsus
)");
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(OwnedSkins(out[0]).size(), 1u) << out[0];
  EXPECT_EQ(out[1], "0");
}

// A tap on any menu button, on the shop's panel between them or beside the open shop leaves the
// run waiting; a tap anywhere else starts it and the menu goes.
TEST(MenuDriverTest, ButtonsNeverStartTheRunATapElsewhereDoes) {
  TempDir dir;
  // The headless screen is 1080 x 1920: canvas point (x, y) is pixel (540 + x, 960 - y).
  const auto out = RunScript(dir.path(), R"(
tap Menu/KickPanel/KickButtongris
frames 3
state RunFlow
tap Menu/ShopButton
frames 3
state RunFlow
tap Menu/Shop/Card1
frames 3
state RunFlow
tap Menu/Shop/CantBuyButton
frames 3
state RunFlow
touch began 390 955
frames 1
touch moved 420 900
frames 1
touch ended 420 900
frames 3
state RunFlow
position Runner
touch began 540 300
frames 1
touch ended 540 300
frames 3
state RunFlow
active Menu/Shop
active Menu
touch began 540 300
frames 1
touch ended 540 300
frames 3
state RunFlow
active Menu
frames 30
active Menu
)");
  ASSERT_EQ(out.size(), 12u);
  for (int i : {0, 1, 2, 3, 4, 6}) EXPECT_EQ(out[size_t(i)], "Ready") << "line " << i;
  EXPECT_EQ(out[5], "0 0 0");  // a drag that came down on the panel steers nothing
  EXPECT_EQ(out[7], "false");  // a tap beside the open shop closes it
  EXPECT_EQ(out[8], "true");
  EXPECT_EQ(out[9], "Running");  // the same tap with the shop closed starts the run
  EXPECT_EQ(out[10], "true");    // the menu fading out
  EXPECT_EQ(out[11], "false");   // and gone
}

}  // namespace
