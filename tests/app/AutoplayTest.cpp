// The autoplay bot, through the game binary (what a player of the command line sees) and in
// process (what its finger does to the runner).

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "platform/machine/Machine.h"
#include "support/DriverScript.h"
#include "support/SceneTestContext.h"

namespace bd {
namespace {

using bdtest::TempDir;

struct Output {
  int status = -1;
  std::vector<std::string> lines;
};

/// Runs the binary headless in a fresh data directory; stdout split in lines.
Output Play(const std::string& args) {
  // A new directory for each call leaves no saved level or settings to carry over, so two calls
  // with equal arguments differ only by what the program itself does.
  const TempDir dir;
  const bdtest::ProgramRun run =
      bdtest::RunBurrowdash("--headless --data-dir " + dir.File("data") + " --log " + dir.File("log.txt") + " " + args);
  return {run.status, run.Lines()};
}

TEST(AutoplayTest, EachLevelIsOneJsonLineAndTheSameSeedPlaysTheSameLines) {
  const Output first = Play("--autoplay --levels 2 --seed 7");
  ASSERT_EQ(first.status, 0);
  ASSERT_EQ(first.lines.size(), 2u);
  const std::vector<std::string> keys = {"level", "result", "seconds", "cubes", "lost", "kicked", "good",
                                         "bad", "multiplier", "score", "diamonds", "kick", "layout"};
  for (size_t i = 0; i < first.lines.size(); ++i) {
    const auto j = nlohmann::ordered_json::parse(first.lines[i]);
    std::vector<std::string> got;
    for (const auto& [k, v] : j.items()) got.push_back(k);
    EXPECT_EQ(got, keys) << first.lines[i];
    EXPECT_TRUE(j["result"] == "win" || j["result"] == "fail") << first.lines[i];
    EXPECT_GT(j["seconds"].get<double>(), 10) << "a level takes the run's time";
    EXPECT_GE(j["kick"].get<int>(), 1);
    EXPECT_EQ(j["layout"].get<std::string>().size(), 16u) << "the layout's hash in hex";
    EXPECT_GT(j["cubes"].get<int>(), 0) << "the bot stacks cubes";
  }
  const auto a = nlohmann::json::parse(first.lines[0]), b = nlohmann::json::parse(first.lines[1]);
  EXPECT_EQ(a["level"], 1);
  EXPECT_EQ(b["level"], a["result"] == "win" ? 2 : 1) << "a win moves on, a fail retries";

  EXPECT_EQ(Play("--autoplay --levels 2 --seed 7").lines, first.lines);
}

TEST(AutoplayTest, TheDefaultHeadlessRunIsThreeLevelsOfTheBotAndBadOptionsAreRefused) {
  const Output r = Play("--seed 3");
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.lines.size(), 3u);
  for (const std::string& line : r.lines) EXPECT_EQ(line.rfind("{\"level\":", 0), 0u) << line;

  EXPECT_EQ(Play("--autoplay --skill 1.5").status, 2);
  EXPECT_EQ(Play("--autoplay --levels 0").status, 2);
}

/// Plays one level in process and records the runner's x in every frame of the run.
std::vector<float> RunnerXs(double skill) {
  // Level 1 without its blocks, so a runner who never steers stays on the track for the whole
  // run (with them it meets the first post in under two seconds).
  bdtest::SceneTestContext game({.seed = 11, .prefs = {{"InstallSeed", 2}}});
  game.LoadLevel();
  for (bd::SceneObject* o : game.scene().FindAllWithTag("Obstacle")) o->SetActive(false);
  Autoplay bot(game.engine(), {1, skill, 11});
  std::vector<float> xs;
  for (int frame = 0; frame < 60 * 60; ++frame) {
    if (bot.BeforeFrame()) break;
    game.Frames(1);
    if (game.Object("RunFlow").Get<Machine>().stateName() == "Running") xs.push_back(game.Object("Runner").position().x);
  }
  return xs;
}

TEST(AutoplayTest, SkillZeroNeverSteersAndFullSkillDoes) {
  const std::vector<float> still = RunnerXs(0);
  ASSERT_GT(still.size(), 600u) << "the bot started the run";
  // Exact comparison works because an unsteered runner keeps x at 0, with no rounding to allow
  // for.
  for (float x : still) ASSERT_EQ(x, 0.0f);

  const std::vector<float> steered = RunnerXs(1);
  ASSERT_GT(steered.size(), 600u);
  // Both bounds start at 0, so the two checks need the runner on each side of the centre:
  // positions from 0.2 to 0.9 would leave lo at 0 and fail.
  float lo = 0, hi = 0;
  for (float x : steered) lo = std::min(lo, x), hi = std::max(hi, x);
  EXPECT_LT(lo, -0.5f);
  EXPECT_GT(hi, 0.5f);
}

TEST(AutoplayTest, TheBotTimesASawThatSweepsTheWholeTrack) {
  // A sweeper reaching both edges (no lane is ever free) 90 units ahead, with no obstacle or
  // ball before it: the bot watches it swing, then goes by while it is on the far side. The
  // runner's box (1 wide) and the saw's Hit (1.4 wide, 0.5 deep) must not meet as it passes.
  int passed = 0;
  for (uint64_t seed : {1, 2, 3, 4, 5}) {
    SCOPED_TRACE(seed);
    bdtest::SceneTestContext game({.seed = seed});
    game.LoadLevel();
    for (const char* tag : {"Obstacle", "bille", "badbille", "badbille1", "Gate"}) {
      for (bd::SceneObject* o : game.scene().FindAllWithTag(tag)) o->SetActive(false);
    }
    bd::SceneObject& saw = game.scene().Instantiate(game.scene().FindTemplate("SweepWide"));
    saw.SetPosition({0, 0, 90});
    Autoplay bot(game.engine(), {1, 1.0, seed});
    bool hit = false;
    for (int frame = 0; frame < 60 * 12 && game.Object("Runner").position().z < 95; ++frame) {
      ASSERT_FALSE(bot.BeforeFrame()) << "the level ended before the saw";
      game.Frames(1);
      const bd::Vec3 runner = game.Object("Runner").position();
      const bd::Vec3 blade = game.Object("Slider/Hit").position();
      if (std::fabs(runner.z - blade.z) < 0.75 && std::fabs(runner.x - blade.x) < 1.2) hit = true;
    }
    ASSERT_GE(game.Object("Runner").position().z, 95) << "the runner went past the saw";
    passed += !hit;
  }
  EXPECT_GE(passed, 4) << "of 5 passes clear of the saw";
}

TEST(AutoplayTest, WithAnEmptyStackTheBotTakesTheStarterCubeBesideTheFirstBlock) {
  // The only cube of the start lies on the left, and the first block, 27 units on, covers the
  // left half: a player takes the cube, then steps right. Kept off the cube by a block it has
  // time to step round, the runner would meet the block with nothing to pay for it.
  bdtest::SceneTestContext game({.seed = 4});
  game.LoadLevel();
  for (const char* tag : {"Obstacle", "PickUp", "bille", "badbille", "badbille1", "Gate"}) {
    for (bd::SceneObject* o : game.scene().FindAllWithTag(tag)) o->SetActive(false);
  }
  game.Object("StarterCubes/Cube1").SetActive(true);
  bd::SceneObject& block = game.scene().Instantiate(game.scene().FindTemplate("ObstacleSide"));
  block.SetPosition({-1.7f, 0.64f, 35});
  Autoplay bot(game.engine(), {1, 1.0, 4});
  size_t most = 0;
  for (int frame = 0; frame < 60 * 6 && game.Object("Runner").position().z < 40; ++frame) {
    ASSERT_FALSE(bot.BeforeFrame()) << "the level ended at the block";
    game.Frames(1);
    most = std::max(most, game.scene().FindAllWithTag("Respawn").size());
  }
  EXPECT_GE(game.Object("Runner").position().z, 40) << "the runner went past the block";
  EXPECT_EQ(most, 1u) << "the starter cube was taken";
  EXPECT_EQ(game.Object("RunFlow").Get<Machine>().stateName(), "Running");
}

}  // namespace
}  // namespace bd
