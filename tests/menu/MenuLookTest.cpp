// The start menu as the player sees it on the shipped level: the runner shown large and turning
// until the run starts, a cap that never melts into the body, the kick's answer to a refused tap,
// the settings switches, and the menu fading out rather than vanishing.

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <string>
#include <vector>

#include <functional>

#include "menu/MenuFade.h"
#include "menu/MenuPose.h"
#include "menu/SkinContrast.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList.h"
#include "platform/render/PoseHistory.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/text/Label.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/DrawListBuilder.h"
#include "platform/ui/Image.h"
#include "support/SceneTestContext.h"

namespace game {
namespace {

void Send(bdtest::SceneTestContext& s, const char* machine, const char* event) {
  ASSERT_TRUE(s.Object(machine).Send("SendEvent", bd::Value(std::string(event))));
}

float YawOf(const bd::SceneObject& o) {
  const bd::Vec3 ahead = o.localRotation() * bd::Vec3{0, 0, 1};
  return std::atan2(ahead.x, ahead.z) * 180 / 3.14159265f;
}

TEST(MenuLookTest, TheRunnerTurnsLargeOnTheMenuAndSettlesAsTheRunStarts) {
  bdtest::SceneTestContext s;
  s.LoadLevel();
  bd::SceneObject& model = s.Object("Runner/Model");
  const MenuPose& pose = s.Get<MenuPose>("Runner/Model");
  s.Frames(60);
  EXPECT_FLOAT_EQ(model.localScale().x, pose.scale);
  EXPECT_NEAR(model.localPosition().z, pose.forward, 1e-5);
  const float yaw = YawOf(model);
  s.Frames(30);  // half a second: the turntable has turned on
  EXPECT_GT(std::abs(YawOf(model) - yaw), 10);

  Send(s, "RunFlow", "go");
  s.Frames(3);
  EXPECT_LT(model.localScale().x, pose.scale) << "shrinking back";
  s.Frames(int(pose.settleSeconds * 60) + 2);
  // On the track the runner is itself again: its size, facing the track, on its stack.
  EXPECT_FLOAT_EQ(model.localScale().x, 1);
  EXPECT_NEAR(model.localPosition().z, 0, 1e-6);
  const bd::Vec3 up = model.localRotation() * bd::Vec3{0, 1, 0};
  EXPECT_NEAR(up.y, 1, 1e-5);
  EXPECT_NEAR(YawOf(model), 0, 1e-3);
  EXPECT_FALSE(s.Get<MenuPose>("Runner/Model").IsLive()) << "it leaves the model to the run";
  EXPECT_FALSE(s.LoggedError());
}

TEST(MenuLookTest, EverySkinReadsAgainstEveryColourTheBodyTakes) {
  // Two colours this far apart read as two things at a glance (red on orange is 185, red on the
  // red runner 48, red on pink 127).
  constexpr float kReads = 150;
  // The level's palettes as the body wears them: plain, 10 % darker (the main colour), lighter
  // (the last stretch), and the rivals' colours.
  const bd::Rgba8 palette[] = {{110, 68, 243, 255}, {243, 68, 150, 255}, {231, 69, 41, 255}, {253, 156, 16, 255},
                               {61, 188, 85, 255},  {128, 0, 255, 255},  {0, 146, 255, 255}, {230, 50, 50, 255}};
  // Each coloured skin and the part that must stand out from the body.
  const std::pair<const char*, const char*> skins[] = {{"BTP", "Cap"},    {"OLE", "Scarf"}, {"SUIT", "BowL"},
                                                       {"BOX", "GloveL"}, {"FLOX", "Crown"}, {"SURPRISE", "Gift"}};
  for (const auto& [skin, part] : skins) {
    SCOPED_TRACE(skin);
    bdtest::SceneTestContext s;
    s.LoadLevel();
    const std::string at = std::string("Runner/Model/") + skin;
    s.Object(at).SetActive(true);
    s.Frames(1);
    EXPECT_FALSE(s.log.ContainsPrefix("SkinContrast on")) << "the shipped skins are wired right";
    const SkinContrast& contrast = s.Get<SkinContrast>(at);
    const bd::Rgba own = contrast.colors.front();
    bd::Renderer& body = s.Get<bd::Renderer>("Runner/Model/Body");
    for (const bd::Rgba8& p : palette) {
      for (float shade : {0.9f, 1.0f, 1.2f}) {
        const bd::Rgba c = bd::Rgba::FromBytes(p.r, p.g, p.b, 255);
        const bd::Rgba worn{std::min(1.0f, c.r * shade), std::min(1.0f, c.g * shade), std::min(1.0f, c.b * shade), 1};
        SCOPED_TRACE(std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + " x" +
                     std::to_string(shade));
        body.material().SetColor(worn);
        s.Frames(1);
        const bd::Rgba shown = s.Get<bd::Renderer>(at + "/" + part).sharedMaterial().color();
        EXPECT_GE(SkinContrast::Distance(shown, worn), kReads);
        // The skin keeps its own colour wherever that reads.
        if (SkinContrast::Distance(own, worn) >= kReads) {
          EXPECT_EQ(shown, own);
        }
        if (std::string(skin) == "BTP") {
          const bd::Rgba brim = s.Get<bd::Renderer>(at + "/Brim").sharedMaterial().color();
          EXPECT_NEAR(brim.r, shown.r * 0.8f, 1e-5) << "the brim a shade darker than the cap";
        }
      }
    }
  }
}

struct KickCase {
  const char* what;
  std::map<std::string, int> prefs;
  std::string need;  ///< what the greyed button says after the tap; empty: the level is bought
};

TEST(MenuLookTest, ARefusedKickShakesAndSaysWhatIsMissing) {
  const KickCase cases[] = {
      {"nothing to spend: the whole price", {}, "NEED 500"},
      {"part of the price", {{"Diamsus", 320}}, "NEED 180"},
      {"one short at level 5", {{"Diamsus", 1999}, {"Kicklvl", 5}}, "NEED 1"},
      {"at the top level", {{"Diamsus", 9000}, {"Kicklvl", 10}}, "MAX"},
      {"affordable: bought, no answer needed", {{"Diamsus", 500}}, ""},
  };
  for (const KickCase& c : cases) {
    SCOPED_TRACE(c.what);
    bdtest::SceneTestContext s({.prefs = c.prefs});
    s.LoadLevel();
    s.Frames(2);
    bd::SceneObject& grey = s.Object("Menu/KickPanel/KickButtongris");
    Send(s, "Menu", "kick");
    s.Frames(1);
    if (c.need.empty()) {
      EXPECT_EQ(s.prefs.GetInt("Kicklvl"), 2);
      EXPECT_FALSE(s.Active("Menu/KickPanel/KickButtongris/NeedText"));
      continue;
    }
    EXPECT_TRUE(s.Active("Menu/KickPanel/KickButtongris/NeedText"));
    EXPECT_EQ(s.Text("Menu/KickPanel/KickButtongris/NeedText"), c.need);
    // It stands where the price (or "MAX") was.
    EXPECT_FALSE(s.Active("Menu/KickPanel/KickTextgris"));
    EXPECT_FALSE(s.Active("Menu/KickPanel/PriceIcon"));
    EXPECT_FALSE(s.Active("Menu/KickPanel/KickButtongris/Maxgris"));
    s.Frames(5);
    EXPECT_GT(std::abs(grey.localPosition().x), 5) << "shaking";
    s.Frames(90);  // the answer has been read; the button is still again
    EXPECT_FLOAT_EQ(grey.localPosition().x, 0);
    EXPECT_FALSE(s.Active("Menu/KickPanel/KickButtongris/NeedText"));
    EXPECT_EQ(s.Active("Menu/KickPanel/KickTextgris"), c.need != "MAX");
    EXPECT_TRUE(s.Active("Menu/KickPanel/KickButtongris/Maxgris"));
    EXPECT_FALSE(s.LoggedError());
  }
}

TEST(MenuLookTest, EachSwitchShowsItsStateByColourAndKnob) {
  for (auto [which, key] : {std::pair{"Sound", "Sound"}, {"Music", "Music"}, {"Haptics", "Haptics"},
                            {"Usage", "ShareUsageData"}}) {
    SCOPED_TRACE(which);
    bdtest::SceneTestContext s;
    s.LoadLevel();
    s.Call("Settings", "Open");
    s.Frames(1);
    const std::string at = std::string("Settings/Panel/") + which;
    EXPECT_FALSE(s.log.ContainsPrefix("SwitchLook on")) << "the shipped switches name real settings";
    const auto look = [&] {
      struct {
        bd::Rgba button;
        float knobX, trackX;
        bool cross;
      } l{s.Get<bd::Button>(at).color, s.Object(at + "/Knob").localPosition().x,
          s.Object(at + "/Track").localPosition().x, s.Active(at + "/Knob/Off")};
      return l;
    };
    const auto on = look();
    EXPECT_GT(on.knobX, on.trackX);
    EXPECT_FALSE(on.cross);
    s.Call(at, "Tap");
    s.Frames(1);
    EXPECT_EQ(s.prefs.GetInt(key), 0);
    const auto off = look();
    EXPECT_LT(off.knobX, off.trackX);
    EXPECT_TRUE(off.cross);
    EXPECT_NE(off.button, on.button);
    EXPECT_LT(off.button.g, on.button.g) << "green when on, grey when off";
    s.Call(at, "Tap");
    s.Frames(1);
    EXPECT_EQ(look().button, on.button);
    EXPECT_FALSE(s.LoggedError());
  }
}

TEST(MenuLookTest, TheMenuFadesOutAndTakesNoTapOnItsWay) {
  bdtest::SceneTestContext s;
  s.LoadLevel();
  s.Frames(2);
  const float seconds = s.Get<MenuFade>("Menu").seconds;
  const bd::Rgba shopColor = s.Get<bd::Button>("Menu/ShopButton").color;
  Send(s, "RunFlow", "go");
  s.Frames(int(seconds * 60 / 2));
  EXPECT_TRUE(s.Active("Menu")) << "still there, half faded";
  const bd::Button& shop = s.Get<bd::Button>("Menu/ShopButton");
  EXPECT_GT(shop.color.a, 0);
  EXPECT_LT(shop.color.a, 0.5f);
  EXPECT_LT(s.Get<bd::Label>("Menu/PlayHint").color.a, 0.5f) << "the pulsing hint fades too";
  EXPECT_LT(s.Get<bd::Button>("Feel/MenuExtras/Gear").color.a, 0.5f * 90 / 255) << "and the gear with it";
  EXPECT_FALSE(shop.interactable);
  // A finger on the shop button (canvas (250, -700) on the 1080 x 1920 headless screen).
  s.Touch(bd::TouchEvent::Kind::Down, 540 + 250, 960 + 700);
  s.Frames(1);
  s.Touch(bd::TouchEvent::Kind::Up, 540 + 250, 960 + 700);
  s.Frames(2);
  EXPECT_FALSE(s.Active("Menu/Shop"));
  s.Frames(int(seconds * 60));
  EXPECT_FALSE(s.Active("Menu"));
  EXPECT_FALSE(s.Active("Feel/MenuExtras"));
  // Put back as it was, should the menu ever show again.
  EXPECT_EQ(s.Get<bd::Button>("Menu/ShopButton").color, shopColor);
  EXPECT_TRUE(s.Get<bd::Button>("Menu/ShopButton").interactable);
  EXPECT_FALSE(s.LoggedError());
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// The band kept free on the menu for the next level's banner: centred at canvas (-60, 470),
// 860 wide and 110 high, between the level bar and the runner.
struct Box {
  float x0, y0, x1, y1;
  bool Meets(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};
constexpr Box kBannerBand{-60 - 430, 470 - 55, -60 + 430, 470 + 55};

bool UnderMenu(const bd::SceneObject& o) {
  for (const bd::SceneObject* p = &o; p; p = p->parent()) {
    if (p->name() == "Menu" || p->name() == "Feel") return p->parent() == nullptr;
  }
  return false;
}

// On the menu the runner is shown large, below the band kept for the next level's banner, with
// the hints beside it rather than written across it, at 9:16, 9:20 and a phone's 1080 x 2400.
TEST(MenuLookTest, TheRunnerShowsLargeClearOfTheHintsAndTheBannerBand) {
  for (const bd::Screen screen : {bd::Screen{540, 960}, bd::Screen{540, 1200}, bd::Screen{1080, 2400}}) {
    SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
    bdtest::SceneTestContext s(bdtest::SceneOptions{.screenWidth = screen.width, .screenHeight = screen.height});
    s.LoadLevel();
    s.Frames(45);  // the runner turned side on: its brim reaches farthest
    // Where the runner's parts land on the canvas: every corner of every part's box.
    const bd::Camera& camera = *bd::Camera::Main(s.scene());
    const bd::CanvasMap canvas(screen);
    Box runner{1e9f, 1e9f, -1e9f, -1e9f};
    const std::function<void(const bd::SceneObject&)> reach = [&](const bd::SceneObject& o) {
      if (!o.ActiveInHierarchy()) return;
      if (const bd::Renderer* r = o.TryGet<bd::Renderer>()) {
        const float half = r->mesh == "capsule" || r->mesh == "cylinder" ? 1.0f : 0.5f;  // half the height
        for (float cx : {-0.5f, 0.5f}) {
          for (float cy : {-half, half}) {
            for (float cz : {-0.5f, 0.5f}) {
              const bd::Vec3 px = camera.WorldToScreenPoint(o.LocalToWorld().TransformPoint({cx, cy, cz}), screen);
              const bd::Vec2 c = canvas.ToCanvas({px.x, px.y});
              runner = {std::min(runner.x0, c.x), std::min(runner.y0, c.y), std::max(runner.x1, c.x),
                        std::max(runner.y1, c.y)};
            }
          }
        }
      }
      for (const bd::SceneObject* child : o.children()) reach(*child);
    };
    reach(s.Object("Runner/Model"));
    // Large: on the run it is about 60 canvas units across (30 pixels at 540 wide).
    EXPECT_GT(runner.x1 - runner.x0, 180);
    EXPECT_GT(runner.y1 - runner.y0, 300);
    EXPECT_LT(runner.y1, kBannerBand.y0) << "the runner reaches canvas y " << runner.y1;

    bd::DrawListBuilder builder;
    bd::PoseHistory poses;
    bd::DrawList list;
    builder.Build(s.scene(), poses, 0, screen, list);
    for (const bd::CanvasDraw& d : list.canvas) {
      if (!UnderMenu(*d.object)) continue;
      Box b{1e9f, 1e9f, -1e9f, -1e9f};
      if (d.text >= 0) {
        const bd::TextDraw& t = list.canvasTexts[size_t(d.text)];
        const float h = t.size * t.place.m[1][1], w = 0.7f * h * float(t.text.size());
        const float x = t.place.m[3][0], y = t.place.m[3][1];
        const float left = t.align == "left" ? x : t.align == "right" ? x - w : x - w / 2;
        b = {left, y - h / 2, left + w, y + h / 2};
        EXPECT_FALSE(b.Meets(runner)) << d.object->Path() << " is written across the runner";
      } else {
        for (uint32_t i = d.first; i < d.first + d.count; ++i) {
          const bd::Vec2 p = list.canvasPoints[i];
          b = {std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x), std::max(b.y1, p.y)};
        }
      }
      EXPECT_FALSE(b.Meets(kBannerBand)) << d.object->Path();
    }
  }
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// What a scene gets wrong in the menu's looks is said once, naming the object, instead of a
// switch that never changes or a skin that never steps aside.
TEST(MenuLookTest, MistakesInTheLooksAreToldByName) {
  struct Case {
    const char* what;
    const char* components;
    const char* message;
  };
  const Case cases[] = {
      {"a misspelt setting", "- SwitchLook: {key: Sond}",
       "SwitchLook on Thing: no setting \"Sond\" (Sound, Music, Haptics, ShareUsageData)"},
      {"a body without a renderer", "- SkinContrast: {against: Thing, parts: [Part], colors: [[230, 50, 50]]}",
       "SkinContrast on Thing: \"against\" has no renderer to read the body's colour from"},
      {"a part without a renderer", "- SkinContrast: {against: Part, parts: [Thing], colors: [[230, 50, 50]]}",
       "SkinContrast on Thing: part Thing has no renderer"},
      {"nothing to choose from", "- SkinContrast: {against: Part, parts: [Part]}",
       "SkinContrast on Thing: no colors to choose from"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bdtest::SceneTestContext s(std::string(R"(
objects:
  - name: Part
    components:
      - Renderer: {mesh: box}
  - name: Thing
    components:
      )") + c.components + "\n");
    s.Frames(1);
    EXPECT_TRUE(s.log.Contains(c.message)) << c.message;
  }
}

}  // namespace
}  // namespace game
