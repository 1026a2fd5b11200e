#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/gl/SdfFont.h"
#include "level/colorMat.h"
#include "platform/machine/Machine.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList.h"
#include "platform/render/PoseHistory.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"
#include "platform/ui/DrawListBuilder.h"
#include "platform/ui/Image.h"
#include "progress/GameStatus.h"
#include "support/SceneTestContext.h"

namespace game {
namespace {

// The shipped level played through its flow: the view, failing, the finish and the gates.

bd::Machine& RunOf(bdtest::SceneTestContext& g) { return g.Object("RunFlow").Get<bd::Machine>(); }

/// The start tap, then the runner put at `z` (past the start pad's cubes) going `speed`.
void StartAt(bdtest::SceneTestContext& g, float z, float speed) {
  // The machine needs a frame to act on the event before the state is checked. A failed assertion
  // here leaves only this helper, and the calling test carries on.
  RunOf(g).SendEvent("go");
  g.Frames(1);
  ASSERT_EQ(RunOf(g).stateName(), "Running");
  RunOf(g).SetFloat("speed", speed);
  g.Object("Runner").SetPosition({0, 0, z});
  g.Frames(1);
}

/// Drops `n` cubes on the runner, which stacks them.
void Feed(bdtest::SceneTestContext& g, int n) {
  bd::Scene& scene = g.scene();
  for (int i = 0; i < n; ++i) {
    // The runner's position is read again for every cube because the runner moves on during the
    // frame in between.
    scene.Instantiate(scene.FindTemplate("PickUpCube")).SetPosition(g.Object("Runner").position() + bd::Vec3{0, 0.5f, 0});
    g.Frames(1);
  }
}

/// Runs frames until the run's machine is in `state`, at most `limit`.
bool RunUntil(bdtest::SceneTestContext& g, const std::string& state, int limit) {
  // The state is tested before each frame, so no frame runs if it is already reached. The second
  // look catches a state entered in the very last frame.
  for (int i = 0; i < limit && RunOf(g).stateName() != state; ++i) g.Frames(1);
  return RunOf(g).stateName() == state;
}

TEST(RunFlowTest, TheRunnerAndTheTopOfItsStackStayInTheMiddleOfTheScreenInEveryLane) {
  for (const bd::Screen screen : {bd::Screen{1080, 1920}, bd::Screen{1080, 2400}}) {
    bdtest::SceneTestContext g;
    g.LoadLevel();
    g.engine().screen() = screen;
    StartAt(g, 150, 0);  // a stretch with nothing in the runner's way
    int stacked = 0;
    for (const int n : {0, 20, 60}) {
      // The counts are totals, so only the difference is added: 0, then 20, then 40 more to reach
      // 60.
      Feed(g, n - stacked);
      stacked = n;
      ASSERT_EQ(g.scene().FindAllWithTag("Respawn").size(), size_t(n));
      for (const float x : {-2.6f, 0.0f, 2.5f}) {
        g.Object("Runner").SetPosition({x, 0, 150});
        // 1.5 s for the view to catch up with the runner's new lane and the taller stack.
        g.Frames(90);
        const bd::Camera& cam = *bd::Camera::Main(g.scene());
        const bd::Vec3 model = g.Object("Runner/Model").position();
        EXPECT_NEAR(model.y, 0.25f * float(n), 1e-3) << "the model rides on the stack";
        for (const bd::Vec3 p : {g.Object("Runner").position(), model + bd::Vec3{0, 1.2f, 0}}) {
          const bd::Vec3 s = cam.WorldToScreenPoint(p, screen);
          const std::string at = std::to_string(screen.height) + " high, " + std::to_string(n) + " cubes, x " +
                                 std::to_string(x) + ", y " + std::to_string(p.y);
          // Depth is checked first because a point behind the camera can also project to
          // coordinates inside the screen. The margins are a tenth of each side: 108 to 972 on a
          // width of 1080.
          EXPECT_GT(s.z, 0) << at;
          EXPECT_GE(s.x, 0.1f * float(screen.width)) << at;
          EXPECT_LE(s.x, 0.9f * float(screen.width)) << at;
          EXPECT_GE(s.y, 0.1f * float(screen.height)) << at;
          EXPECT_LE(s.y, 0.9f * float(screen.height)) << at;
        }
      }
    }
  }
}

/// A finger down and up at canvas point `p` (the headless screen is the 1080 x 1920 canvas).
void TapCanvas(bdtest::SceneTestContext& g, bd::Vec2 p) {
  const bd::Screen screen = g.engine().screen();
  ASSERT_EQ(screen.width, 1080);
  ASSERT_EQ(screen.height, 1920);
  g.Touch(bd::TouchEvent::Kind::Down, 540 + p.x, 960 - p.y);
  g.Frames(1);
  g.Touch(bd::TouchEvent::Kind::Up, 540 + p.x, 960 - p.y);
  g.Frames(2);
}

bd::Vec2 CanvasPoint(const bd::SceneObject& o) { return {o.position().x, o.position().y}; }

TEST(RunFlowTest, AnObstacleWithAnEmptyStackFailsTheFailScreenWaitsASecondAndItsButtonRetries) {
  bdtest::SceneTestContext g;
  g.prefs.SetInt("Diamsus", 123);
  g.LoadLevel();
  StartAt(g, 30, 14);
  ASSERT_TRUE(g.scene().FindAllWithTag("Respawn").empty());
  g.scene().Instantiate(g.scene().FindTemplate("ObstacleFull")).SetPosition({0, 0.64f, 36});
  ASSERT_TRUE(RunUntil(g, "Lost", 120));
  EXPECT_EQ(RunOf(g).GetFloat("multiplier"), 0);
  EXPECT_EQ(RunOf(g).GetFloat("diamondsEarned"), 0);
  ASSERT_FALSE(g.analytics.events.empty());
  EXPECT_EQ(g.analytics.events.back().status, bd::ProgressionStatus::Fail);
  EXPECT_EQ(g.analytics.events.back().progression, "Level 1");
  const float z = g.Object("Runner").position().z;
  // The scatter and the shake are seen first: nothing covers them for 0.8 s of the hit.
  for (int frame = 0; frame < 48; ++frame) {
    ASSERT_FALSE(g.Active("Canvas/FailScreen")) << "frame " << frame << " after the losing hit";
    g.Frames(1);
  }
  g.Frames(24);
  EXPECT_TRUE(g.Active("Canvas/FailScreen")) << "up 1.2 s after the hit";
  EXPECT_EQ(g.Text("Canvas/FailScreen/FailLevel"), "LEVEL 1");
  EXPECT_EQ(g.Object("Runner").position().z, z) << "the run stops";

  TapCanvas(g, {0, 600});  // on the shade, above the panel
  EXPECT_EQ(RunOf(g).stateName(), "Failed") << "only the button retries";
  TapCanvas(g, CanvasPoint(g.Object("Canvas/FailScreen/Retry")));
  EXPECT_EQ(RunOf(g).stateName(), "Ready");
  EXPECT_EQ(g.Text("StartLevelText"), "1") << "the same level again";
  EXPECT_EQ(g.prefs.GetInt("Diamsus"), 123) << "committed diamonds untouched";
  EXPECT_EQ(g.Hub().Diamsus, 123);
}

TEST(RunFlowTest, TheKickLandsOnTheRunOutAndTheTallyFollowsTheFarthestZone) {
  struct Case {
    int kickLevel;
    int cubes;
    float payout;  // a bonus level's plan raises it at the level's start
  };
  for (const Case c : {Case{1, 4, 1}, Case{1, 30, 2}, Case{10, 60, 1}}) {
    bdtest::SceneTestContext g;
    g.prefs.SetInt("Kicklvl", c.kickLevel);
    g.prefs.SetInt("InstallSeed", 2);  // a layout with no cube left between z 385 and the finish
    g.LoadLevel();
    StartAt(g, 385, 14);
    RunOf(g).SetFloat("payout", c.payout);
    Feed(g, c.cubes);
    ASSERT_TRUE(RunUntil(g, "Flight", 300));
    float farthest = 0;
    while (RunOf(g).stateName() == "Flight") {
      g.Frames(1);
      for (bd::SceneObject* o : g.scene().FindAllWithTag("Respawn")) {
        farthest = std::max(farthest, o->position().z);
        EXPECT_GT(o->position().y, -0.5f) << "no cube falls off";
      }
    }
    ASSERT_TRUE(RunUntil(g, "Won", 600));
    const std::vector<bd::SceneObject*> rest = g.scene().FindAllWithTag("Respawn");
    EXPECT_EQ(rest.size(), size_t(c.cubes));
    for (bd::SceneObject* o : rest) {
      const bd::Vec3 p = o->position();
      EXPECT_TRUE(p.z > 399 && p.z < 455.5f && std::fabs(p.x) < 3.2f && p.y > -0.2f) << "on the run-out";
    }
    bd::Machine& run = RunOf(g);
    EXPECT_EQ(run.GetFloat("cubesKicked"), float(c.cubes));
    const float zone = std::clamp(std::floor((run.GetFloat("kickZ") - 426) / 2.5f) + 1, 1.0f, 10.0f);
    EXPECT_EQ(run.GetFloat("multiplier"), zone);
    EXPECT_NEAR(run.GetFloat("kickZ"), farthest, 0.5f);
    const float points = run.GetFloat("points");
    const float tally = run.GetFloat("tally");
    EXPECT_EQ(tally, std::round((points + 5 * float(c.cubes)) * zone * c.payout));
    const int diamonds = std::max(10, int(std::lround(tally / 13)));
    EXPECT_EQ(run.GetFloat("diamondsEarned"), float(diamonds));
    EXPECT_EQ(g.prefs.GetInt("Diamsus"), diamonds);
    ASSERT_FALSE(g.analytics.events.empty());
    EXPECT_EQ(g.analytics.events.back().status, bd::ProgressionStatus::Complete);
    EXPECT_EQ(g.analytics.events.back().score, int(tally));
    EXPECT_TRUE(g.Active("Canvas/EndScreen"));
    EXPECT_EQ(g.Text("Canvas/EndScreen/FinalScore"), std::to_string(int(tally)));
    EXPECT_EQ(g.Text("Canvas/EndScreen/EarnedText"), "+" + std::to_string(diamonds));
    EXPECT_EQ(g.Active("Canvas/EndScreen/BonusText"), c.payout > 1);
    if (c.payout > 1) {
      EXPECT_EQ(g.Text("Canvas/EndScreen/BonusText"), "BONUS x2");
    }
    RunOf(g).SendEvent("next");  // what NEXT sends
    g.Frames(2);
    EXPECT_EQ(g.Text("StartLevelText"), "2") << "the next level";
  }
}

/// Where a drawn label lands on the screen: the box of its laid-out glyphs taken through its
/// placement and the projection it is drawn with, in normalised device coordinates.
struct ScreenBox {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  bool Overlaps(const ScreenBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

ScreenBox BoxOf(bd::SdfFont& font, const bd::TextDraw& t, const bd::Mat4& projection) {
  std::vector<bd::SdfFont::Quad> quads;
  font.Layout(t.text, t.size, t.align, quads);
  ScreenBox box;
  for (const bd::SdfFont::Quad& q : quads) {
    for (const float x : {q.x0, q.x1}) {
      for (const float y : {q.y0, q.y1}) {
        const bd::Vec3 p = t.place.TransformPoint({x, y, 0});
        const bd::Mat4& m = projection;
        const float w = m.m[0][3] * p.x + m.m[1][3] * p.y + m.m[2][3] * p.z + m.m[3][3];
        if (w <= 0) continue;  // behind the eye: not drawn there
        const bd::Vec3 c = m.TransformPoint(p);
        box.x0 = std::min(box.x0, c.x / w);
        box.x1 = std::max(box.x1, c.x / w);
        box.y0 = std::min(box.y0, c.y / w);
        box.y1 = std::max(box.y1, c.y / w);
      }
    }
  }
  return box;
}

bool Under(const bd::SceneObject* o, std::string_view ancestor) {
  for (; o; o = o->parent()) {
    if (o->name() == ancestor) return true;
  }
  return false;
}

/// An opaque plate of the canvas (a rect or round image): what lies inside it is hidden. A round
/// plate surely covers its box narrowed by its corner radius either way.
struct Plate {
  ScreenBox wide, tall;
  bool Covers(const ScreenBox& b) const {
    auto inside = [&](const ScreenBox& o) { return b.x0 >= o.x0 && b.x1 <= o.x1 && b.y0 >= o.y0 && b.y1 <= o.y1; };
    return inside(wide) || inside(tall);
  }
};

std::optional<Plate> PlateOf(const bd::DrawList& list, const bd::CanvasDraw& d) {
  const bd::Image* image = d.object->TryGet<bd::Image>();
  if (d.text >= 0 || d.color.a < 0.999f || !image || (image->shape != "rect" && image->shape != "round")) return {};
  ScreenBox box;
  const bd::Mat4& m = list.canvasProjection;
  for (uint32_t i = d.first; i < d.first + d.count; ++i) {
    const bd::Vec3 c = m.TransformPoint({list.canvasPoints[i].x, list.canvasPoints[i].y, 0});
    box = {std::min(box.x0, c.x), std::min(box.y0, c.y), std::max(box.x1, c.x), std::max(box.y1, c.y)};
  }
  const float r = image->shape == "round" ? 0.25f * std::min(box.x1 - box.x0, box.y1 - box.y0) : 0;
  return Plate{{box.x0, box.y0 + r, box.x1, box.y1 - r}, {box.x0 + r, box.y0, box.x1 - r, box.y1}};
}

/// The font the renderer draws with, to lay labels out the same way.
std::unique_ptr<bd::SdfFont> LoadFont() {
  std::string error;
  std::unique_ptr<bd::SdfFont> font = bd::SdfFont::Load("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", error);
  EXPECT_TRUE(font) << error;
  return font;
}

TEST(RunFlowTest, FromTheKickToNextNoFinishTextSitsOnARunOutLabel) {
  // Each frame's own draw list: a text may only meet a zone's label where a solid plate drawn
  // under the text hides the label.
  const std::unique_ptr<bd::SdfFont> font = LoadFont();
  ASSERT_TRUE(font);
  struct Case {
    bd::Screen screen;
    int kickLevel, cubes;
  };
  for (const Case c : {Case{{1080, 1920}, 1, 4}, Case{{1080, 1920}, 1, 30}, Case{{1080, 1920}, 10, 60},
                       Case{{1080, 2400}, 1, 30}, Case{{1080, 2400}, 10, 60}}) {
    SCOPED_TRACE(testing::Message() << c.screen.width << "x" << c.screen.height << ", " << c.cubes << " cubes");
    bdtest::SceneTestContext g(bdtest::SceneOptions{.screenWidth = c.screen.width, .screenHeight = c.screen.height});
    g.prefs.SetInt("Kicklvl", c.kickLevel);
    g.LoadLevel();
    StartAt(g, 385, 14);
    Feed(g, c.cubes);
    for (int i = 0; i < 300 && RunOf(g).stateName() == "Running"; ++i) g.Frames(1);
    ASSERT_EQ(RunOf(g).stateName(), "Flight") << "the kick has just happened";
    bd::DrawListBuilder builder;
    bd::PoseHistory poses;
    bd::DrawList list;
    int shared = 0;  // frames that drew finish texts and zone labels together
    bool sawEnd = false;
    for (int frame = 0; frame < 900 && !(RunOf(g).stateName() == "Won" && sawEnd); ++frame) {
      g.Frames(1);
      builder.Build(g.scene(), poses, 0, c.screen, list);
      std::vector<std::pair<std::string, ScreenBox>> zones;
      for (const bd::TextDraw& t : list.worldTexts) {
        if (t.object->name().starts_with("ZoneLabel")) zones.push_back({t.text, BoxOf(*font, t, list.viewProj)});
      }
      std::vector<Plate> plates;
      bool texts = false;
      for (const bd::CanvasDraw& d : list.canvas) {
        if (const std::optional<Plate> p = PlateOf(list, d)) plates.push_back(*p);
        if (d.text < 0) continue;
        const bd::TextDraw& t = list.canvasTexts[size_t(d.text)];
        if (t.object->name() != "LevelP" && t.object->name() != "Mult" && !Under(t.object, "EndScreen")) continue;
        texts = true;
        sawEnd = sawEnd || Under(t.object, "EndScreen");
        const ScreenBox box = BoxOf(*font, t, list.canvasProjection);
        for (const auto& [zone, z] : zones) {
          if (!box.Overlaps(z)) continue;
          const ScreenBox both{std::max(box.x0, z.x0), std::max(box.y0, z.y0), std::min(box.x1, z.x1),
                               std::min(box.y1, z.y1)};
          EXPECT_TRUE(std::any_of(plates.begin(), plates.end(), [&](const Plate& p) { return p.Covers(both); }))
              << t.object->name() << " \"" << t.text << "\" over the zone label " << zone << " in "
              << RunOf(g).stateName() << ", frame " << frame;
        }
      }
      shared += texts && !zones.empty();
    }
    EXPECT_EQ(RunOf(g).stateName(), "Won");
    EXPECT_TRUE(sawEnd);
    EXPECT_GT(shared, 100) << "the banners and the zones were on screen together through the flight";
  }
}

TEST(RunFlowTest, TheEndScreenGoesOnByNextAloneOnceTheDiamondsAreIn) {
  bdtest::SceneTestContext g;
  g.LoadLevel();
  StartAt(g, 385, 14);
  Feed(g, 4);
  ASSERT_TRUE(RunUntil(g, "Results", 600));
  g.Frames(1);
  EXPECT_TRUE(g.Active("Canvas/EndScreen"));
  EXPECT_FALSE(g.Active("Canvas/EndScreen/Next")) << "NEXT waits while the diamonds count in";
  const bd::Vec2 next = CanvasPoint(g.Object("Canvas/EndScreen/NextWait"));
  TapCanvas(g, next);
  EXPECT_TRUE(g.Active("Canvas/EndScreen")) << "a tap on the greyed NEXT does nothing";
  ASSERT_TRUE(RunUntil(g, "Won", 300));
  g.Frames(1);
  EXPECT_TRUE(g.Active("Canvas/EndScreen/Next"));
  EXPECT_EQ(g.prefs.GetInt("Diamsus"), int(RunOf(g).GetFloat("diamondsEarned"))) << "committed before NEXT";
  EXPECT_EQ(g.Text("Canvas/EndScreen/EarnedText"), "+" + std::to_string(int(RunOf(g).GetFloat("diamondsEarned"))));
  {
    // The band just above NEXT, across the panel, stays empty for the progress toward the next
    // reward: nothing of the end screen but its shade and panel is drawn there.
    const std::unique_ptr<bd::SdfFont> font = LoadFont();
    ASSERT_TRUE(font);
    bd::DrawListBuilder builder;
    bd::PoseHistory poses;
    bd::DrawList list;
    builder.Build(g.scene(), poses, 0, g.engine().screen(), list);
    const bd::Vec3 lo = list.canvasProjection.TransformPoint({-480, -360, 0});
    const bd::Vec3 hi = list.canvasProjection.TransformPoint({480, -260, 0});
    const ScreenBox band{lo.x, lo.y, hi.x, hi.y};
    int drawn = 0;
    for (const bd::CanvasDraw& d : list.canvas) {
      if (!Under(d.object, "EndScreen") || d.object->name() == "Shade" || d.object->name() == "Panel") continue;
      ScreenBox box;
      if (d.text >= 0) {
        box = BoxOf(*font, list.canvasTexts[size_t(d.text)], list.canvasProjection);
      } else {
        for (uint32_t i = d.first; i < d.first + d.count; ++i) {
          const bd::Vec3 c = list.canvasProjection.TransformPoint({list.canvasPoints[i].x, list.canvasPoints[i].y, 0});
          box = {std::min(box.x0, c.x), std::min(box.y0, c.y), std::max(box.x1, c.x), std::max(box.y1, c.y)};
        }
      }
      ++drawn;
      EXPECT_FALSE(box.Overlaps(band)) << d.object->name() << " reaches into the band above NEXT";
    }
    EXPECT_GE(drawn, 8) << "the end screen's texts, gem and button were drawn";
  }
  // Anywhere but NEXT: the panel's title, the score, the band above NEXT, beside NEXT, the
  // screen's corners (the start zone of the run lies under the shade).
  for (const bd::Vec2 p : {bd::Vec2{0, 450}, bd::Vec2{0, 70}, bd::Vec2{0, -310}, bd::Vec2{-420, -470},
                           bd::Vec2{420, -470}, bd::Vec2{-520, -940}, bd::Vec2{520, 940}, bd::Vec2{0, 0}}) {
    TapCanvas(g, p);
    EXPECT_EQ(RunOf(g).stateName(), "Won") << "a tap at " << p.x << ", " << p.y;
    EXPECT_TRUE(g.Active("Canvas/EndScreen"));
  }
  EXPECT_EQ(g.Text("StartLevelText"), "1");
  TapCanvas(g, next);
  EXPECT_EQ(RunOf(g).stateName(), "Ready");
  EXPECT_EQ(g.Text("StartLevelText"), "2") << "NEXT starts the next level";
  EXPECT_FALSE(g.Active("Canvas/EndScreen"));
}

bd::Rgba ColorOf(bd::SceneObject& o) { return o.Get<bd::Renderer>().sharedMaterial().color(); }

// Alpha is left out of the comparison, and each channel may differ by less than 0.001.
bool Near(bd::Rgba a, bd::Rgba b) {
  return std::fabs(a.r - b.r) < 1e-3f && std::fabs(a.g - b.g) < 1e-3f && std::fabs(a.b - b.b) < 1e-3f;
}

// Moves each channel a tenth of the way to white, so 0.5 becomes 0.55, and sets alpha to 1. The
// runner's body is expected to be this much lighter than the balls of its colour.
bd::Rgba Lighter(bd::Rgba c) { return {c.r + (1 - c.r) * 0.1f, c.g + (1 - c.g) * 0.1f, c.b + (1 - c.b) * 0.1f, 1}; }

TEST(RunFlowTest, EachGateSwitchesTheRunnersColourAndWhichBallsTheHoleFindsGood) {
  bdtest::SceneTestContext g;
  g.LoadLevel();
  StartAt(g, 90, 14);
  Feed(g, 20);  // obstacles only cost cubes
  const colorMat& scheme = g.Object("Level").Get<colorMat>();
  struct Gate {
    float z;
    const char* goodTag;
    bd::Rgba colour;
    std::vector<const char*> badTags;
  };
  // Pairs each gate with the tag that turns good and the colour it brings. Tag and colour names
  // don't match, since the balls' roles rotate from gate to gate: the good tag at 100 goes with
  // the field badbille.
  const Gate gates[] = {{100, "bille1", scheme.badbille, {"badbille2", "badbille1"}},
                        {200, "bille", scheme.badbille1, {"bille1", "badbille2"}},
                        {300, "badbille2", scheme.color, {"bille", "bille1"}}};
  bd::SceneObject& hole = g.Object("Hole");
  int stretch = 1;
  for (const Gate& gate : gates) {
    // The end of the previous pass switched these groups off, so they have to come back before the
    // gate for their tags and colours to be checked.
    for (const char* balls : {"Billes", "ExtraBalls", "RisingObjects"}) g.Object(balls).SetActive(true);
    // Starting 4 units short, the runner covers about 7 in 30 frames and ends some 3 units past
    // the gate.
    g.Object("Runner").SetPosition({0, 0, gate.z - 4});
    g.Frames(30);  // through the gate (0.5 s at 14 a second)
    ++stretch;
    EXPECT_EQ(g.Object("Hole").Get<bd::Machine>().GetFloat("stretch"), float(stretch));
    EXPECT_TRUE(Near(ColorOf(g.Object("Runner/Model/Body")), Lighter(gate.colour))) << "gate at " << gate.z;
    // The balls of the runner's colour carry the good tag, the others a bad one.
    for (bd::SceneObject* b : g.scene().FindAllWithTag(gate.goodTag)) EXPECT_TRUE(Near(ColorOf(*b), gate.colour));
    for (const char* tag : gate.badTags) {
      for (bd::SceneObject* b : g.scene().FindAllWithTag(tag)) EXPECT_FALSE(Near(ColorOf(*b), gate.colour)) << tag;
    }
    // A good ball widens the hole; once wide, a bad one narrows it (the level's balls put away).
    for (const char* balls : {"Billes", "ExtraBalls", "RisingObjects"}) g.Object(balls).SetActive(false);
    // Drops one ball with the given tag just ahead of the hole, waits a third of a second and
    // returns the change in width. The tag goes on the template's first child, not on the ball's
    // root.
    auto eat = [&](const char* tag) {
      bd::SceneObject& ball = g.scene().Instantiate(g.scene().FindTemplate("BilleGood"));
      ball.children()[0]->SetTag(tag);
      ball.SetPosition(hole.position() + bd::Vec3{0, -0.05f, 2});
      const float before = hole.localScale().x;
      g.Frames(20);
      return hole.localScale().x - before;
    };
    // Six widenings from width 1 reach 1.6, which is past the 1.5 that a bad ball needs before it
    // can narrow the hole.
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(eat(gate.goodTag), 0.1f, 1e-4) << gate.goodTag;
    EXPECT_NEAR(eat(gate.badTags[0]), -0.1f, 1e-4) << gate.badTags[0];
    // Without this reset the width would carry over, 1.5 and then 2.0, and the third gate's
    // widenings would run into the limit near 2.4.
    g.Object("Hole").SetLocalScale({1, hole.localScale().y, 1});
  }
  for (const std::string& line : g.log.lines()) EXPECT_FALSE(line.starts_with("error")) << line;
  // Three gates with six good balls and one bad ball each give at least 18 and 3. Balls met
  // between the gates may add more, so these are lower bounds.
  EXPECT_GE(RunOf(g).GetFloat("goodBalls"), 18) << "counted on the run, with what it met on the way";
  EXPECT_GE(RunOf(g).GetFloat("badBalls"), 3);
  // Every third good ball in a row: a diamond on the counter (not committed yet) and a praise word.
  const float streaks = RunOf(g).GetFloat("streakDiamonds");
  EXPECT_GE(streaks, 4);
  EXPECT_EQ(g.Text("DiamsText"), std::to_string(int(streaks)));
  EXPECT_EQ(g.prefs.GetInt("Diamsus"), 0);
}

}  // namespace
}  // namespace game
