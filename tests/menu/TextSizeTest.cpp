// Every piece of text the player reads on the shipped level is at least 14 dp high on the
// smallest screen we draw for: 540 x 960 pixels, a 360 dp wide phone at 1.5 pixels a dp, where
// 14 dp is a glyph 21 pixels high (42 canvas units at the canvas's 0.5 pixels a unit).

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/render/DrawList.h"
#include "platform/render/PoseHistory.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/DrawListBuilder.h"
#include "support/SceneTestContext.h"

namespace game {
namespace {

// Loads the shipped level once per listed moment, drives it there with prefs, events and calls,
// then builds the canvas draw list and measures the texts in it. Sizes come from what would be
// drawn, so scaling by parent objects counts too. The scene and the measuring both take their
// screen from the same constant; the two must agree for the dp figures to hold.
constexpr bd::Screen kPhone{540, 960};
constexpr float kPixelsPerDp = 540.0f / 360.0f;
constexpr float kSmallestDp = 14;

// Walks up to the root, putting each parent's name in front, so a failure names the label by its
// full path.
std::string PathOf(const bd::SceneObject& o) {
  std::string path = o.name();
  for (const bd::SceneObject* p = o.parent(); p; p = p->parent()) path = p->name() + "/" + path;
  return path;
}

// The labels drawn on the canvas now that are smaller than 14 dp, as "path 'text': N dp".
std::vector<std::string> SmallLabels(bdtest::SceneTestContext& s) {
  bd::DrawListBuilder builder;
  bd::PoseHistory poses;
  bd::DrawList list;
  builder.Build(s.scene(), poses, 0, kPhone, list);
  const bd::CanvasMap canvas(kPhone);
  const bd::Vec2 half = canvas.halfExtent();
  std::vector<std::string> small;
  for (const bd::TextDraw& t : list.canvasTexts) {
    const float x = t.place.m[3][0], y = t.place.m[3][1];
    if (std::abs(x) > half.x || std::abs(y) > half.y) continue;  // off the screen: nobody reads it
    // Font size times the placed vertical scale gives canvas units, and the canvas scale turns
    // those into pixels. At 0.5 pixels a unit, a size of 40 placed at scale 1 is 20 pixels, or
    // 13.33 dp, and is reported.
    const float pixels = t.size * t.place.m[1][1] * canvas.scale();
    const float dp = pixels / kPixelsPerDp;
    // The small tolerance keeps float rounding from failing a label that is exactly 14 dp.
    if (dp < kSmallestDp - 1e-3f) small.push_back(PathOf(*t.object) + " '" + t.text + "': " + std::to_string(dp) + " dp");
  }
  return small;
}

// Counts every text in the draw list, including those SmallLabels skips as off the screen.
int LabelsDrawn(bdtest::SceneTestContext& s) {
  bd::DrawListBuilder builder;
  bd::PoseHistory poses;
  bd::DrawList list;
  builder.Build(s.scene(), poses, 0, kPhone, list);
  return int(list.canvasTexts.size());
}

struct Moment {
  const char* what;
  std::map<std::string, int> prefs;
  std::function<void(bdtest::SceneTestContext&)> reach;
};

TEST(TextSizeTest, NoLabelOfTheLevelIsSmallerThan14Dp) {
  const auto openShop = [](bdtest::SceneTestContext& s) {
    s.Object("Menu").Send("SendEvent", bd::Value(std::string("shop")));
    s.Frames(2);
  };
  const std::map<std::string, int> allOwned = {{"VOLax", 1},    {"FLICax", 1}, {"OLEax", 1}, {"SUITax", 1},
                                               {"PRISONax", 1}, {"BOXax", 1},  {"FLOXax", 1}, {"SURPRISEax", 1}};
  const Moment moments[] = {
      {"the menu", {}, [](bdtest::SceneTestContext& s) { s.Frames(2); }},
      {"the menu after a tap on the greyed kick",
       {},
       [](bdtest::SceneTestContext& s) {
         // With no diamonds the kick is refused, and the answer shows only for a while, so it is
         // measured after two frames.
         s.Object("Menu").Send("SendEvent", bd::Value(std::string("kick")));
         s.Frames(2);
       }},
      {"the kick at its top level", {{"Kicklvl", 10}}, [](bdtest::SceneTestContext& s) { s.Frames(2); }},
      {"the shop, nothing owned, nothing to spend", {}, openShop},
      {"the shop with every skin owned", allOwned, openShop},
      {"the shop with diamonds to spend", {{"Diamsus", 12000}}, openShop},
      {"the shop just after a purchase",
       {{"Diamsus", 5000}},
       [&](bdtest::SceneTestContext& s) {
         openShop(s);
         s.Object("Menu").Send("SendEvent", bd::Value(std::string("buy")));
         s.Frames(2);
       }},
      {"the settings panel",
       {},
       [](bdtest::SceneTestContext& s) {
         s.Call("Settings", "Open");
         s.Frames(2);
       }},
      {"the run's HUD",
       {},
       [](bdtest::SceneTestContext& s) {
         s.Object("RunFlow").Send("SendEvent", bd::Value(std::string("go")));
         s.Call("Canvas/ScoreText", "ScoreInc", bd::Value(120));
         s.Frames(90);
       }},
      {"the end screens",
       {},
       [](bdtest::SceneTestContext& s) {
         // Both screens are switched on directly, so one draw list covers them without playing a
         // run to its end.
         s.Object("Canvas/EndScreen").SetActive(true);
         s.Object("Canvas/FailScreen").SetActive(true);
         s.Frames(1);
       }},
  };
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.what);
    // A fresh context for each moment keeps purchases and open panels from leaking into the next.
    bdtest::SceneTestContext s({.screenWidth = kPhone.width, .screenHeight = kPhone.height, .prefs = m.prefs});
    s.LoadLevel();
    m.reach(s);
    // Without this check, a moment that drew no text would pass with nothing measured.
    EXPECT_GT(LabelsDrawn(s), 3) << "the moment shows text to measure";
    for (const std::string& label : SmallLabels(s)) ADD_FAILURE() << label;
  }
}

}  // namespace
}  // namespace game
