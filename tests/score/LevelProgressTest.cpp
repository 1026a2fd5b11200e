/*
 * Checks the level bar, which shows 1 - distance / maxDistance, where distance is what separates
 * the runner from the finish and maxDistance is that distance at the start. The tests place the
 * runner, run one physics step and read the slider. Once the runner's z is greater than
 * maxDistance the bar is no longer updated.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/Slider.h"
#include "score/LevelProgress.h"
#include "support/SceneTestContext.h"

namespace game {
namespace {

std::string Scene(float runnerZ, float finishZ) {
  return R"(
objects:
  - name: Runner
    tag: Player
    position: [0, 0.5, )" +
         std::to_string(runnerZ) + R"(]
  - name: Finish
    position: [0, 0.5, )" +
         std::to_string(finishZ) + R"(]
  - name: Bar
    components:
      - Slider: {minValue: 0, maxValue: 1}
      - LevelProgress: {Stickman: Runner, finish: Finish, Slider: Bar}
)";
}

// Position first, then the step: the bar is rewritten in the physics step, so reading it without
// one would give the previous value.
float BarAfterStep(bdtest::SceneTestContext& s, bd::Vec3 runner) {
  s.Object("Runner").SetPosition(runner);
  s.Steps(1);
  return s.Get<bd::Slider>("Bar").value;
}

TEST(LevelProgressTest, FillsWithTheShareOfTheWayCovered) {
  bdtest::SceneTestContext s(Scene(0, 400));
  EXPECT_FLOAT_EQ(s.Get<LevelProgress>("Bar").maxDistance, 400);
  EXPECT_FLOAT_EQ(BarAfterStep(s, {0, 0.5f, 0}), 0);
  EXPECT_FLOAT_EQ(BarAfterStep(s, {0, 0.5f, 100}), 0.25f);
  EXPECT_FLOAT_EQ(BarAfterStep(s, {0, 0.5f, 200}), 0.5f);
  EXPECT_FLOAT_EQ(BarAfterStep(s, {0, 0.5f, 400}), 1);
  // Steps back to 399 so the bar leaves 1; otherwise a value kept past the finish could not be
  // told from a bar that is simply full.
  EXPECT_FLOAT_EQ(BarAfterStep(s, {0, 0.5f, 399}), 1 - 1.0f / 400);
  // Past the finish the bar keeps what it showed last.
  EXPECT_FLOAT_EQ(BarAfterStep(s, {0, 0.5f, 401}), 1 - 1.0f / 400);
  EXPECT_FLOAT_EQ(BarAfterStep(s, {0, 0.5f, 500}), 1 - 1.0f / 400);
  EXPECT_FALSE(s.LoggedError());
}

TEST(LevelProgressTest, ARunnerFartherOffThanAtTheStartShowsAnEmptyBar) {
  bdtest::SceneTestContext s(Scene(0, 400));
  EXPECT_FLOAT_EQ(BarAfterStep(s, {0, 0.5f, 100}), 0.25f);
  // Sideways at the very start: farther from the finish than at the start.
  EXPECT_FLOAT_EQ(BarAfterStep(s, {150, 0.5f, 0}), 0);
}

TEST(LevelProgressTest, StartingAtTen_TheBarStopsOnceTheRunnerPasses390) {
  bdtest::SceneTestContext s(Scene(10, 400));
  EXPECT_FLOAT_EQ(s.Get<LevelProgress>("Bar").maxDistance, 390);
  EXPECT_FLOAT_EQ(BarAfterStep(s, {0, 0.5f, 10}), 0);
  const float at390 = BarAfterStep(s, {0, 0.5f, 390});
  // 10 of 390 are left, and 1 - 10 / 390 is about 0.974. At 395 the formula would give 0.987, but
  // z is past the bound of 390 and the bar stays.
  EXPECT_NEAR(at390, 0.974f, 1e-3);
  EXPECT_FLOAT_EQ(BarAfterStep(s, {0, 0.5f, 395}), at390) << "the bound is the start distance";
  EXPECT_FLOAT_EQ(BarAfterStep(s, {0, 0.5f, 399}), at390);
}

TEST(LevelProgressTest, SetProgressWritesTheBarWithinItsRange) {
  bdtest::SceneTestContext s(Scene(0, 400));
  bd::SceneObject& bar = s.Object("Bar");
  const struct {
    float p, shown;
  } cases[] = {{0.3f, 0.3f}, {1.7f, 1}, {-2, 0}};
  for (const auto& c : cases) {
    // No step runs between the call and the check, as a step would write the runner's own progress
    // over the value.
    ASSERT_TRUE(bar.Send("setProgress", c.p));
    EXPECT_FLOAT_EQ(bar.Get<bd::Slider>().value, c.shown) << c.p;
  }
}

TEST(LevelProgressTest, WithoutTheRunnerTheBarNeverMoves) {
  bdtest::SceneTestContext s(R"(
objects:
  - name: Finish
    position: [0, 0, 400]
  - name: Bar
    components:
      - Slider: {value: 0.2}
      - LevelProgress: {finish: Finish, Slider: Bar}
)");
  s.Steps(3);
  // 0.2 is neither end of the bar, so a reset to empty or full would show up here.
  EXPECT_FLOAT_EQ(s.Get<bd::Slider>("Bar").value, 0.2f);
  EXPECT_TRUE(s.log.ContainsPrefix("error in LevelProgress.Started: missing reference Stickman"));
  EXPECT_TRUE(s.log.ContainsPrefix("error in LevelProgress.PhysicsStep: missing reference Stickman"));
}

}  // namespace
}  // namespace game
