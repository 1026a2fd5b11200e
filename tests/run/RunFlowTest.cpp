#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "level/colorMat.h"
#include "platform/machine/Machine.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"
#include "progress/GameStatus.h"
#include "support/SceneTestContext.h"

namespace game {
namespace {

// The shipped level played through its flow: the view, failing, the finish and the gates.

bd::Machine& RunOf(bdtest::SceneTestContext& g) { return g.Object("RunFlow").Get<bd::Machine>(); }

/// The start tap, then the runner put at `z` (past the start pad's cubes) going `speed`.
void StartAt(bdtest::SceneTestContext& g, float z, float speed) {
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
    scene.Instantiate(scene.FindTemplate("PickUpCube")).SetPosition(g.Object("Runner").position() + bd::Vec3{0, 0.5f, 0});
    g.Frames(1);
  }
}

/// Runs frames until the run's machine is in `state`, at most `limit`.
bool RunUntil(bdtest::SceneTestContext& g, const std::string& state, int limit) {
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
      Feed(g, n - stacked);
      stacked = n;
      ASSERT_EQ(g.scene().FindAllWithTag("Respawn").size(), size_t(n));
      for (const float x : {-2.6f, 0.0f, 2.5f}) {
        g.Object("Runner").SetPosition({x, 0, 150});
        g.Frames(90);
        const bd::Camera& cam = *bd::Camera::Main(g.scene());
        const bd::Vec3 model = g.Object("Runner/Model").position();
        EXPECT_NEAR(model.y, 0.25f * float(n), 1e-3) << "the model rides on the stack";
        for (const bd::Vec3 p : {g.Object("Runner").position(), model + bd::Vec3{0, 1.2f, 0}}) {
          const bd::Vec3 s = cam.WorldToScreenPoint(p, screen);
          const std::string at = std::to_string(screen.height) + " high, " + std::to_string(n) + " cubes, x " +
                                 std::to_string(x) + ", y " + std::to_string(p.y);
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

TEST(RunFlowTest, AnObstacleWithAnEmptyStackFailsAndATapRetriesTheSameLevel) {
  bdtest::SceneTestContext g;
  g.prefs.SetInt("Diamsus", 123);
  g.LoadLevel();
  StartAt(g, 30, 14);
  ASSERT_TRUE(g.scene().FindAllWithTag("Respawn").empty());
  g.scene().Instantiate(g.scene().FindTemplate("ObstacleFull")).SetPosition({0, 0.64f, 36});
  ASSERT_TRUE(RunUntil(g, "Lost", 120));
  g.Frames(1);
  EXPECT_TRUE(g.Active("Canvas/FailScreen"));
  EXPECT_EQ(g.Text("Canvas/FailScreen/FailLevel"), "LEVEL 1");
  EXPECT_EQ(RunOf(g).GetFloat("multiplier"), 0);
  EXPECT_EQ(RunOf(g).GetFloat("diamondsEarned"), 0);
  const float z = g.Object("Runner").position().z;
  g.Frames(30);
  EXPECT_EQ(g.Object("Runner").position().z, z) << "the run stops";
  ASSERT_FALSE(g.analytics.events.empty());
  EXPECT_EQ(g.analytics.events.back().status, bd::ProgressionStatus::Fail);
  EXPECT_EQ(g.analytics.events.back().progression, "Level 1");

  RunOf(g).SendEvent("retry");  // what the tap on the fail screen sends
  g.Frames(2);
  EXPECT_EQ(RunOf(g).stateName(), "Ready");
  EXPECT_EQ(g.Text("StartLevelText"), "1") << "the same level again";
  EXPECT_EQ(g.prefs.GetInt("Diamsus"), 123) << "committed diamonds untouched";
  EXPECT_EQ(g.Hub().Diamsus, 123);
}

TEST(RunFlowTest, TheKickLandsOnTheRunOutAndTheTallyFollowsTheFarthestZone) {
  struct Case {
    int kickLevel;
    int cubes;
  };
  for (const Case c : {Case{1, 4}, Case{1, 30}, Case{10, 60}}) {
    bdtest::SceneTestContext g;
    g.prefs.SetInt("Kicklvl", c.kickLevel);
    g.prefs.SetInt("InstallSeed", 2);  // a layout with no cube left between z 385 and the finish
    g.LoadLevel();
    StartAt(g, 385, 14);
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
    ASSERT_TRUE(RunUntil(g, "Won", 120));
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
    EXPECT_EQ(tally, (points + 5 * float(c.cubes)) * zone);
    const int diamonds = std::max(10, int(std::lround(tally / 10)));
    EXPECT_EQ(run.GetFloat("diamondsEarned"), float(diamonds));
    EXPECT_EQ(g.prefs.GetInt("Diamsus"), diamonds);
    ASSERT_FALSE(g.analytics.events.empty());
    EXPECT_EQ(g.analytics.events.back().status, bd::ProgressionStatus::Complete);
    EXPECT_EQ(g.analytics.events.back().score, int(tally));
    EXPECT_TRUE(g.Active("Canvas/EndScreen"));
    EXPECT_EQ(g.Text("Canvas/EndScreen/FinalScore"), std::to_string(int(tally)));
    EXPECT_EQ(g.Text("Canvas/EndScreen/EarnedText"), "+" + std::to_string(diamonds));
    RunOf(g).SendEvent("next");
    g.Frames(2);
    EXPECT_EQ(g.Text("StartLevelText"), "2") << "the next level";
  }
}

bd::Rgba ColorOf(bd::SceneObject& o) { return o.Get<bd::Renderer>().sharedMaterial().color(); }

bool Near(bd::Rgba a, bd::Rgba b) {
  return std::fabs(a.r - b.r) < 1e-3f && std::fabs(a.g - b.g) < 1e-3f && std::fabs(a.b - b.b) < 1e-3f;
}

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
  const Gate gates[] = {{100, "bille1", scheme.badbille, {"badbille2", "badbille1"}},
                        {200, "bille", scheme.badbille1, {"bille1", "badbille2"}},
                        {300, "badbille2", scheme.color, {"bille", "bille1"}}};
  bd::SceneObject& hole = g.Object("Hole");
  int stretch = 1;
  for (const Gate& gate : gates) {
    for (const char* balls : {"Billes", "ExtraBalls", "RisingObjects"}) g.Object(balls).SetActive(true);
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
    auto eat = [&](const char* tag) {
      bd::SceneObject& ball = g.scene().Instantiate(g.scene().FindTemplate("BilleGood"));
      ball.children()[0]->SetTag(tag);
      ball.SetPosition(hole.position() + bd::Vec3{0, -0.05f, 2});
      const float before = hole.localScale().x;
      g.Frames(20);
      return hole.localScale().x - before;
    };
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(eat(gate.goodTag), 0.1f, 1e-4) << gate.goodTag;
    EXPECT_NEAR(eat(gate.badTags[0]), -0.1f, 1e-4) << gate.badTags[0];
    g.Object("Hole").SetLocalScale({1, hole.localScale().y, 1});
  }
  for (const std::string& line : g.log.lines()) EXPECT_FALSE(line.starts_with("error")) << line;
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
