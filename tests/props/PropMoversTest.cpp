/*
 * Builds a tiny scene for each prop mover, advances it, and compares the object's transform or
 * material with the movement expected of the component. Scene text is parsed into a fresh context
 * per test, so no state carries over. Frames run 60 to the second and Steps 50 to the second, and
 * the expected distances follow from that: 50 steps are one second. Movers that pick a random
 * start or speed are checked against a range, or are put at a known place before measuring.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include <string>

#include "platform/math/Quat.h"
#include "platform/render/Renderer.h"
#include "props/drag.h"
#include "props/potoMove.h"
#include "props/rotation.h"
#include "support/SceneTestContext.h"

namespace game {
namespace {

// The start height is 1 and the swing 0.5, hence the band from 0.5 to 1.5. X is rewritten before
// every frame, so a component that restored its starting x would be caught.
TEST(floatingTest, BobsWithinHeightOfItsStartAndLeavesXAndZ) {
  bdtest::SceneTestContext s(R"(
objects:
  - name: Buoy
    position: [2, 1, 30]
    components: [{floating: }]
)");
  bd::SceneObject& o = s.Object("Buoy");
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < 600; ++i) {  // 10 s: more than a full swing at 1 radian a second
    o.SetPosition({2 + 0.01f * float(i), o.position().y, 30});
    s.Frames(1);
    lo = std::min(lo, o.position().y);
    hi = std::max(hi, o.position().y);
    ASSERT_FLOAT_EQ(o.position().x, 2 + 0.01f * float(i));
    ASSERT_FLOAT_EQ(o.position().z, 30);
  }
  // The first pair proves the object stays inside the band. The second proves it gets within 0.02
  // of both ends, without which an object that never moved would pass.
  EXPECT_GE(lo, 0.5f - 1e-6f);
  EXPECT_LE(hi, 1.5f + 1e-6f);
  EXPECT_LT(lo, 0.52f);
  EXPECT_GT(hi, 1.48f);
}

TEST(dragTest, SwaysWithinDeltaOfItsStartWithYAndZPinned) {
  bdtest::SceneTestContext s(R"(
objects:
  - name: Sign
    position: [0, 2, 60]
    components: [{drag: {speed: 100}}]
)");
  bd::SceneObject& o = s.Object("Sign");
  // The scene asks for speed 100, far outside the accepted range, so a value in the range shows
  // that the configured one was replaced.
  const float speed = s.Get<drag>("Sign").speed;
  EXPECT_GE(speed, 1.7f) << "drawn at start";
  EXPECT_LE(speed, 2.8f);
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < 600; ++i) {
    o.SetPosition({o.position().x, 7, 80});  // something else moves it: y and z go back
    s.Frames(1);
    lo = std::min(lo, o.position().x);
    hi = std::max(hi, o.position().x);
    ASSERT_EQ(o.position().y, 2);
    ASSERT_EQ(o.position().z, 60);
  }
  EXPECT_GE(lo, -1.5f - 1e-6f);
  EXPECT_LE(hi, 1.5f + 1e-6f);
  EXPECT_LT(lo, -1.45f);
  EXPECT_GT(hi, 1.45f);
}

TEST(rotationTest, ScrollsItsOwnMaterialsMainTextureAndNotItsSiblings) {
  bdtest::SceneTestContext s(R"(
templates:
  Conveyor:
    components: [{Renderer: {texture: stripes}}, {rotation: }]
)");
  const bd::TemplateRef conveyor = s.scene().FindTemplate("Conveyor");
  bd::SceneObject& belt = s.scene().Instantiate(conveyor);
  bd::SceneObject& still = s.scene().Instantiate(conveyor);
  // Disabled before the first step, so this copy never scrolls. It comes from the same template,
  // and would show an offset if the belt wrote to the shared material instead of its own.
  still.Get<rotation>().SetEnabled(false);
  s.Steps(50);  // 1 s at 5 and 2 texture units a second
  const bd::Renderer& r = belt.Get<bd::Renderer>();
  ASSERT_TRUE(r.hasOwnMaterial());
  const bd::Vec2 offset = r.sharedMaterial().GetTextureOffset("_MainTex");
  // 50 steps of 0.02 s at 5 units a second add up to 5. The offset is expected to keep growing,
  // not to wrap into 0 to 1.
  EXPECT_NEAR(offset.x, 5, 1e-4);
  EXPECT_NEAR(offset.y, 2, 1e-4);
  EXPECT_EQ(belt.rotation(), bd::Quat::Identity()) << "it scrolls, it does not turn";
  const bd::Vec2 shared = still.Get<bd::Renderer>().sharedMaterial().GetTextureOffset("_MainTex");
  EXPECT_EQ(shared.x, 0);
  EXPECT_EQ(shared.y, 0);
}

TEST(rotationTest, WithoutARendererItFails) {
  bdtest::SceneTestContext s(R"(
objects:
  - name: Belt
    components: [{rotation: }]
)");
  s.Steps(1);
  EXPECT_TRUE(s.log.ContainsPrefix("error in rotation.Started: missing reference Renderer on Belt"));
}

TEST(scieRotateTest, SpinsAboutItsOwnZAxis) {
  bdtest::SceneTestContext s(R"(
objects:
  - name: Saw
    rotation: [0, 90, 0]
    components: [{scieRotate: }]
)");
  bd::SceneObject& saw = s.Object("Saw");
  const bd::Quat start = saw.rotation();
  s.Steps(50);  // 30 degrees a second, clockwise about local z
  EXPECT_LT((saw.forward() - start * bd::Vec3::Forward()).Length(), 1e-5f) << "the axle stays put";
  // The -30 degree turn stands to the right of the start rotation, so it applies in the saw's own
  // frame. The other order would turn it about the world's z axis.
  const bd::Vec3 up = start * (bd::Quat::FromEuler({0, 0, -30}) * bd::Vec3::Up());
  EXPECT_LT((saw.up() - up).Length(), 1e-4f);
}

TEST(potoMoveTest, StartsAtARandomHeightWithinItsBounds) {
  // The scene's height of 5 lies outside the bounds and no step is run, so the draw must already
  // have happened while the scene was set up.
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    bdtest::SceneTestContext s(R"(
objects:
  - name: Post
    position: [1, 5, 40]
    components: [{potoMove: }]
)",
                             {.seed = seed});
    const bd::Vec3 p = s.Object("Post").position();
    EXPECT_GE(p.y, -0.42f);
    EXPECT_LE(p.y, 0.6f);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.z, 40);
  }
}

TEST(potoMoveTest, ShuttlesBetweenItsBoundsAtOneUnitASecond) {
  bdtest::SceneTestContext s(R"(
objects:
  - name: Post
    components: [{potoMove: }]
)");
  bd::SceneObject& post = s.Object("Post");
  post.SetPosition({0, 0, 0});  // the start height of the example: on its way up
  // Turning points, and how many steps each leg took.
  std::vector<float> turns;
  std::vector<int> legs{0};
  float last = 0;
  int dir = 1;
  for (int i = 0; i < 250; ++i) {
    s.Steps(1);
    const float y = post.position().y;
    // The post covers a full 0.02 in every step, including the one in which it turns. It may
    // therefore pass a bound by up to one step, which the next two checks allow for.
    ASSERT_NEAR(std::abs(y - last), 0.02f, 1e-5);
    ASSERT_GE(y, -0.42f - 0.02f);
    ASSERT_LE(y, 0.6f + 0.02f);
    const int now = y > last ? 1 : -1;
    if (now != dir) {
      // The turning point is the previous height: by the time the direction change shows, y is
      // already one step back.
      turns.push_back(last);
      legs.push_back(0);
      dir = now;
    }
    ++legs.back();
    last = y;
  }
  // Three legs need about 30 + 51 + 51 = 132 steps, so 250 are enough. The assertion stops the
  // test before the indexing below could run past the end.
  ASSERT_GE(turns.size(), 3u);
  EXPECT_GE(turns[0], 0.6f - 1e-4f) << "up to the top first";
  EXPECT_LE(turns[1], -0.42f + 1e-4f);
  EXPECT_GE(turns[2], 0.6f - 1e-4f);
  // At 0.02 a step, 0.6 takes 30 steps and 1.02 takes 51. The slack of one covers float rounding
  // at the bound.
  EXPECT_NEAR(legs[0], 30, 1);  // 0 to 0.6
  EXPECT_NEAR(legs[1], 51, 1);  // 0.6 down to -0.42
  EXPECT_NEAR(legs[2], 51, 1);
  EXPECT_EQ(s.Get<potoMove>("Post").activate, dir > 0) << "activate is true on the way up";
}

}  // namespace
}  // namespace game
