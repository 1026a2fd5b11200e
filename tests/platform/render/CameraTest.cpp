#include "platform/render/Camera.h"

#include <gtest/gtest.h>

#include "support/SceneTestContext.h"

namespace bd {
namespace {

class CameraTest : public testing::Test {
 protected:
  CameraTest() : scene_(R"(
objects:
  - name: Eye
    tag: MainCamera
    components:
      - Camera: {fieldOfView: 60}
)", bdtest::EngineOnly()) {}
  Camera& camera() { return scene_.Object("Eye").Get<Camera>(); }

  bdtest::SceneTestContext scene_;
  Screen screen_{540, 960};
};

TEST_F(CameraTest, WorldRightIsScreenRightAndUpIsUp) {
  // The world is left-handed: looking along +z, +x lies to the right.
  const Vec3 right = camera().WorldToScreenPoint({1, 0, 5}, screen_);
  const Vec3 up = camera().WorldToScreenPoint({0, 1, 5}, screen_);
  EXPECT_GT(right.x, 270);
  EXPECT_FLOAT_EQ(right.y, 480);
  EXPECT_LT(up.y, 480);
  EXPECT_FLOAT_EQ(right.z, 5);
  EXPECT_LT(camera().WorldToScreenPoint({0, 0, -5}, screen_).z, 0) << "behind the camera";

  // The view matrix the renderer uses agrees: eye space looks down -z with the same right.
  const Vec3 eye = camera().View().TransformPoint({1, 0, 5});
  EXPECT_GT(eye.x, 0);
  EXPECT_LT(eye.z, 0);
}

TEST_F(CameraTest, ScreenRaysPassThroughThePointsTheyCameFrom) {
  SceneObject& o = scene_.Object("Eye");
  o.SetPosition({0, 7, -9});
  o.SetRotation(Quat::FromEuler({25, 30, 0}));
  const Vec2 points[] = {{270, 480}, {0, 0}, {539, 959}, {100, 800}};
  for (Vec2 p : points) {
    SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
    const Ray ray = camera().ScreenPointToRay(p, screen_);
    EXPECT_NEAR(ray.direction.Length(), 1, 1e-5);
    const Vec3 back = camera().WorldToScreenPoint(ray.At(20), screen_);
    EXPECT_NEAR(back.x, p.x, 0.01);
    EXPECT_NEAR(back.y, p.y, 0.01);
  }
  // The centre ray is the camera's forward axis, from the near plane.
  const Ray centre = camera().ScreenPointToRay({270, 480}, screen_);
  EXPECT_NEAR(centre.direction.Dot(o.forward()), 1, 1e-5);
  EXPECT_NEAR(Vec3::Distance(centre.origin, o.position()), camera().nearClip, 1e-4);
}

}  // namespace
}  // namespace bd
