/*
 * Runs FixCam and FixCam2 in small scenes and checks where the objects and the field of view end
 * up. For FixCam, the tests step the physics and measure the offset from a rest position in the
 * parent's space, counting steps until the shake is over. For FixCam2, they run frames and read
 * the field of view of the scene's camera. Expected counts follow from a step of 0.02 s.
 */
#include <gtest/gtest.h>

#include <string>

#include "camera/FixCam.h"
#include "platform/render/Camera.h"
#include "support/SceneTestContext.h"

namespace game {
namespace {

// The fields go inside the braces of the FixCam entry; those left out keep the component's
// defaults. The rig stands away from the origin, so mixing up local and world positions would
// show.
std::string ShakeRig(const std::string& fields) {
  return R"(
objects:
  - name: Rig
    position: [5, 5, 5]
    children:
      - name: MainCamera
        position: [0, 1, -2]
        components:
          - FixCam: {)" +
         fields + "}\n";
}

// Steps until the object rests at `rest`; returns the number of steps that shook it. Every
// shaking step must stay within `radius` of the rest position: offsets never add up.
int ShakingSteps(bdtest::SceneTestContext& s, bd::SceneObject& o, bd::Vec3 rest, float radius) {
  int shaking = 0;
  // The limit turns a shake that never ends into a wrong count instead of a hang.
  for (int i = 0; i < 200; ++i) {
    s.Steps(1);
    const float off = (o.localPosition() - rest).Length();
    // Compares with exactly zero: at rest the object must be back on its place, not merely near
    // it.
    if (off == 0) break;
    EXPECT_LE(off, radius + 1e-6f);
    ++shaking;
  }
  return shaking;
}

TEST(FixCamTest, ShakesForItsDurationThenRestsAtItsPlace) {
  const struct {
    const char* fields;
    // The countdown loses 0.02 times decreaseFactor a step. With a factor of 2, 0.5 / 0.04 = 12.5,
    // so a 13th step still shakes.
    int steps;
  } cases[] = {
      {"", 25},                     // 0.5 s at 0.02 s a step
      {"decreaseFactor: 2", 13},    // half the time
      {"shakeDuration: 0.1, shakeAmount: 1", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    bdtest::SceneTestContext s(ShakeRig(c.fields));
    bd::SceneObject& o = s.Object("Rig/MainCamera");
    const float radius = s.Get<FixCam>("Rig/MainCamera").shakeAmount;
    EXPECT_EQ(ShakingSteps(s, o, {0, 1, -2}, radius), c.steps);
    s.Steps(10);
    EXPECT_EQ(o.localPosition(), (bd::Vec3{0, 1, -2}));
    // The countdown must stop at exactly 0 and not run below it.
    EXPECT_EQ(s.Get<FixCam>("Rig/MainCamera").shakeDuration, 0);
  }
}

TEST(FixCamTest, NoAmountLeavesItAtRestWhileTheCountdownRuns) {
  bdtest::SceneTestContext s(ShakeRig("shakeAmount: 0"));
  s.Steps(10);
  EXPECT_EQ(s.Object("Rig/MainCamera").localPosition(), (bd::Vec3{0, 1, -2}));
  // Ten steps of 0.02 s take 0.2 from the 0.5 s, although nothing moved.
  EXPECT_NEAR(s.Get<FixCam>("Rig/MainCamera").shakeDuration, 0.3f, 1e-5);
}

TEST(FixCamTest, ANegativeDurationCountsAsRestAndIsReset) {
  bdtest::SceneTestContext s(ShakeRig("shakeDuration: 0"));
  auto& shake = s.Get<FixCam>("Rig/MainCamera");
  bd::SceneObject& o = s.Object("Rig/MainCamera");
  shake.shakeDuration = -3;
  o.SetLocalPosition({9, 9, 9});  // pinned back at rest
  s.Steps(1);
  EXPECT_EQ(shake.shakeDuration, 0);
  EXPECT_EQ(o.localPosition(), (bd::Vec3{0, 1, -2}));
}

TEST(FixCamTest, ShakesAgainOnRequestAndTakesANewRestWhenReEnabled) {
  bdtest::SceneTestContext s(ShakeRig("shakeDuration: 0"));
  auto& shake = s.Get<FixCam>("Rig/MainCamera");
  bd::SceneObject& o = s.Object("Rig/MainCamera");
  s.Steps(3);
  EXPECT_EQ(o.localPosition(), (bd::Vec3{0, 1, -2}));

  // Re-enabling takes the place it finds as the new rest, without starting a shake.
  shake.SetEnabled(false);
  // Moved while disabled, since an enabled shake at rest would put the object back on its old
  // place.
  o.SetLocalPosition({0, 2, -3});
  shake.SetEnabled(true);
  s.Steps(2);
  EXPECT_EQ(o.localPosition(), (bd::Vec3{0, 2, -3}));

  shake.shakeDuration = 0.5f;
  EXPECT_EQ(ShakingSteps(s, o, {0, 2, -3}, 0.2f), 25);
  // The rig's own motion carries the camera; the shake works in the rig's space.
  s.Object("Rig").SetPosition({0, 0, 100});
  s.Steps(1);
  // The rig at z = 100 plus the local rest (0, 2, -3).
  EXPECT_EQ(o.position(), (bd::Vec3{0, 2, 97}));
}

// The shaken object is the one camTransform names; the object carrying the component must not
// move.
TEST(FixCamTest, ShakesAnotherObjectWhenPointedAtIt) {
  bdtest::SceneTestContext s(R"(
objects:
  - name: Shaker
    components:
      - FixCam: {camTransform: Target, shakeDuration: 0.04}
  - name: Target
    position: [3, 0, 0]
)");
  s.Steps(1);
  EXPECT_NE(s.Object("Target").localPosition(), (bd::Vec3{3, 0, 0}));
  EXPECT_EQ(s.Object("Shaker").localPosition(), bd::Vec3{});
  // 0.04 s is two steps: the first was checked above, the second still shakes, and the later ones
  // find the target at rest.
  s.Steps(3);
  EXPECT_EQ(s.Object("Target").localPosition(), (bd::Vec3{3, 0, 0}));
}

std::string ZoomScene(float fov) {
  return R"(
objects:
  - name: MainCamera
    tag: MainCamera
    components:
      - Camera: {fieldOfView: )" +
         std::to_string(fov) + R"(}
  - name: Zoom
    position: [1, 9, 2]
    components:
      - FixCam2:
)";
}

// Fifteen frames give 30 + 15 * 0.25 = 33.75, the sixteenth reaches 34, and further frames add
// nothing. Zoom's height goes from 9 to 4 while x and z stay.
TEST(FixCam2Test, WidensAQuarterDegreeAFrameUpTo34AndPinsItsHeight) {
  bdtest::SceneTestContext s(ZoomScene(30));
  const bd::Camera& cam = s.Get<bd::Camera>("MainCamera");
  s.Frames(15);
  EXPECT_FLOAT_EQ(cam.fieldOfView, 33.75f);
  s.Frames(1);
  EXPECT_FLOAT_EQ(cam.fieldOfView, 34);
  s.Frames(20);
  EXPECT_FLOAT_EQ(cam.fieldOfView, 34);
  EXPECT_EQ(s.Object("Zoom").position(), (bd::Vec3{1, 4, 2}));
}

// From above the limit there is no gradual narrowing: 60 becomes 34 at once.
TEST(FixCam2Test, AWiderViewIsSetTo34OnTheFirstFrame) {
  bdtest::SceneTestContext s(ZoomScene(60));
  s.Frames(1);
  EXPECT_FLOAT_EQ(s.Get<bd::Camera>("MainCamera").fieldOfView, 34);
}

}  // namespace
}  // namespace game
