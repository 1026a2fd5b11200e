/*
 * Steps one scene through the finish camera's whole course: idle while disabled, a short jolt on
 * top of an eased glide once enabled, then a fixed world view that ignores its parent.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "camera/FinishCamera.h"
#include "platform/math/Quat.h"
#include "support/SceneTestContext.h"

namespace game {
namespace {

TEST(FinishCameraTest, PunchesAlongItsViewThenGlidesToItsViewOfTheRunOutAndStaysThere) {
  bdtest::SceneTestContext s(R"(
objects:
  - name: Finish
    position: [0, 1, 405]
  - name: Rig
    position: [0, 7, 396]
    children:
      - name: MainCamera
        rotation: [35, 0, 0]
        components:
          - FinishCamera: {anchor: Finish, offset: [0, 27, 15], angles: [50, 0, 0], seconds: 1, punch: 0.8,
                           punchSeconds: 0.2, enabled: false}
)");
  bd::SceneObject& cam = s.Object("MainCamera");
  const bd::Vec3 from = cam.position();
  // The anchor's position plus the offset: (0, 1, 405) + (0, 27, 15).
  const bd::Vec3 to{0, 28, 420};
  s.Steps(2);
  EXPECT_EQ(cam.position().z, from.z) << "idle until the kick";
  cam.Get<FinishCamera>().SetEnabled(true);
  s.Steps(5);  // 0.1 s: the punch at its deepest, the glide barely begun
  // The expected glide is a smoothstep: a tenth of the way through its 1 s it has covered 0.01 *
  // 2.8 = 0.028 of the path. Subtracting it leaves the punch alone.
  const float t = 0.1f, ease = t * t * (3 - 2 * t);
  const bd::Vec3 glide = bd::Vec3::Lerp(from, to, ease);
  const bd::Vec3 jolt = cam.position() - glide;
  EXPECT_NEAR(jolt.Length(), 0.8f, 0.02f);
  EXPECT_GT(jolt.Dot(cam.forward()), 0.79f) << "along the view";
  s.Steps(45);  // 1 s
  EXPECT_NEAR((cam.position() - to).Length(), 0, 1e-3);
  const bd::Vec3 look = bd::Quat::FromEuler({50, 0, 0}).Rotate({0, 0, 1});
  EXPECT_NEAR(cam.forward().Dot(look), 1, 1e-5);
  s.Object("Rig").SetPosition({0, 20, 300});  // the rig stands still meanwhile; the view does not follow it
  s.Steps(10);
  EXPECT_NEAR((cam.position() - to).Length(), 0, 1e-3);
}

}  // namespace
}  // namespace game
