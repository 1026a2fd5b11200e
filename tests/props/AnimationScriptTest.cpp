/*
 * Steps a single prop through small scenes and compares its position, rotation or scale with
 * values worked out by hand. Fixed steps last 0.02 s, so 50 of them make a second. Drifting,
 * spinning and scaling each have a flag of their own beneath one master switch. The drift and spin
 * rates are drawn when the scene starts, so the tests read them back from the component before
 * predicting anything, while the scaling values come from the scene text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/math/Quat.h"
#include "props/AnimationScript.h"
#include "support/SceneTestContext.h"

namespace game {
namespace {

TEST(AnimationScriptTest, NothingMovesWhileTheMasterSwitchIsOff) {
  bdtest::SceneTestContext s(R"(
objects:
  - name: Prop
    position: [1, 2, 3]
    components:
      - AnimationScript:
          isAnimated: false
          isRotating: true
          isFloating: true
          isScaling: true
          rotationAngle: [0, 5, 0]
          startScale: [1, 1, 1]
          endScale: [3, 3, 3]
          scaleSpeed: 4
          scaleRate: 0.3
)");
  // All three motions are switched on with non-zero settings, so only the master switch can hold
  // the prop still. Two seconds cover several scaling legs of 0.3 s, and exact equality allows not
  // even a tiny movement.
  s.Steps(100);
  const bd::SceneObject& o = s.Object("Prop");
  EXPECT_EQ(o.position(), (bd::Vec3{1, 2, 3}));
  EXPECT_EQ(o.rotation(), bd::Quat::Identity());
  EXPECT_EQ(o.localScale(), bd::Vec3::One());
}

TEST(AnimationScriptTest, DriftsAlongLocalZInLegsPlusMinusMinusPlusAroundItsStart) {
  for (uint64_t seed : {1, 2, 3}) {
    SCOPED_TRACE(seed);
    // Turned a quarter: its local z is the world's +x.
    bdtest::SceneTestContext s(R"(
objects:
  - name: Prop
    position: [0, 1, 50]
    rotation: [0, 90, 0]
    components:
      - AnimationScript: {isAnimated: true, isFloating: true, floatSpeed: 5, floatRate: 9}
)",
                             {.seed = seed});
    bd::SceneObject& o = s.Object("Prop");
    const auto& script = s.Get<AnimationScript>("Prop");
    const float speed = std::abs(script.floatSpeed);
    EXPECT_GE(speed, 0.001f);  // drawn at start, whatever the scene said
    EXPECT_LE(speed, 0.006f);
    EXPECT_GE(script.floatRate, 0.4f);
    EXPECT_LE(script.floatRate, 0.8f);

    // Runs of steps in one direction, with where each run ended.
    std::vector<int> runs;
    // A turning point is noted when the next run begins, so the unfinished last run has no entry
    // here.
    std::vector<float> ends;
    float last = o.position().x;
    int sign = 0;
    for (int step = 0; step < 400; ++step) {
      s.Steps(1);
      const float x = o.position().x;
      EXPECT_NEAR(o.position().z, 50, 1e-4) << "local z only";
      // A step without movement counts as backwards, so a pause during a forward run would split
      // it and fail the length checks.
      const int now = x > last ? 1 : -1;
      if (now != sign) {
        if (sign != 0) ends.push_back(last);
        runs.push_back(0);
        sign = now;
      }
      ++runs.back();
      last = x;
    }
    ASSERT_GE(runs.size(), 4u);
    // One leg out (+A), then two legs at a time: back through the start to -A, and back to +A.
    const int leg = runs[0];
    // The drawn time of 0.4 to 0.8 s divided by 0.02 s gives 20 to 40 steps. Even at 40, the 400
    // steps hold a first run of 40, four of 80 and a part of another, enough for the checks below.
    EXPECT_GE(leg, 20);
    EXPECT_LE(leg, 40);
    // The first run is a single leg and the last may be cut short, so only those between must be
    // two legs long.
    for (size_t i = 1; i + 1 < runs.size(); ++i) EXPECT_EQ(runs[i], 2 * leg) << "run " << i;
    const float a = float(leg) * speed;
    for (size_t i = 0; i < ends.size(); ++i) EXPECT_NEAR(ends[i], i % 2 == 0 ? a : -a, 1e-4) << "end " << i;
  }
}

TEST(AnimationScriptTest, SpinsAboutItsLocalAxesAtTheDrawnRate) {
  bdtest::SceneTestContext s(R"(
objects:
  - name: Prop
    components:
      - AnimationScript: {isAnimated: true, isRotating: true, rotationAngle: [0, 1, 0]}
)");
  const float rate = s.Get<AnimationScript>("Prop").rotationSpeed;
  EXPECT_GE(rate, 10);
  EXPECT_LE(rate, 20);
  s.Steps(50);  // 1 s
  // After one second the turn equals the rate in degrees, so a drawn 15 gives 15 degrees about y.
  // Comparing forward vectors avoids the two opposite quaternions that stand for one rotation.
  const bd::Vec3 expected = bd::Quat::FromEuler({0, rate, 0}) * bd::Vec3::Forward();
  EXPECT_LT((s.Object("Prop").forward() - expected).Length(), 1e-4f);
}

TEST(AnimationScriptTest, PulsesTowardsEndThenStartScaleLegByLeg) {
  const char* yaml = R"(
objects:
  - name: Prop
    components:
      - AnimationScript:
          isAnimated: true
          isScaling: true
          startScale: [1, 1, 1]
          endScale: [2, 2, 2]
          scaleSpeed: %SPEED%
          scaleRate: 0.19  # 10 steps a leg
)";
  {
    std::string text = yaml;
    // The placeholder is seven characters long. Were it missing from the text, replace would throw
    // instead of running the scene unchanged.
    text.replace(text.find("%SPEED%"), 7, "5");
    bdtest::SceneTestContext s(text);
    const bd::SceneObject& o = s.Object("Prop");
    s.Steps(10);  // first leg: towards the end scale, 10 % of the gap a step
    const float top = o.localScale().x;
    // Speed 5 times 0.02 s closes a tenth of the gap each step. Ten steps leave 0.9^10, about
    // 0.349, of the gap of 1, so the scale reaches about 1.651 and then falls back to about 1.227.
    EXPECT_NEAR(top, 2 - std::pow(0.9f, 10), 1e-4);
    s.Steps(10);  // second leg: back towards the start scale
    EXPECT_NEAR(o.localScale().x, 1 + (top - 1) * std::pow(0.9f, 10), 1e-4);
    s.Steps(1);
    EXPECT_GT(o.localScale().x, 1 + (top - 1) * std::pow(0.9f, 10)) << "up again";
  }
  {
    std::string text = yaml;
    text.replace(text.find("%SPEED%"), 7, "0");
    bdtest::SceneTestContext s(text);
    s.Steps(100);
    EXPECT_EQ(s.Object("Prop").localScale(), bd::Vec3::One()) << "no approach rate, no change";
  }
}

}  // namespace
}  // namespace game
