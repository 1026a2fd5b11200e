#include <gtest/gtest.h>

#include "app/App.h"
#include "camera/FixCam.h"
#include "platform/input/TouchInput.h"
#include "platform/scene/Scene.h"
#include "support/SceneTestContext.h"

namespace game {
namespace {

// The shipped level: an obstacle the runner runs into takes the newest cube of the stack and
// shakes the camera, once per obstacle.
TEST(ObstacleHitTest, RunningIntoAnObstacleCostsOneCubeAndShakesTheCamera) {
  bdtest::SceneTestContext s;
  s.LoadLevel();
  bd::Scene& scene = s.scene();
  bd::SceneObject& runner = s.Object("Runner");
  s.Object("StarterCubes").SetActive(false);  // only the cubes stacked here
  const bd::Vec3 start = runner.position();
  for (int i = 0; i < 3; ++i) scene.Instantiate(scene.FindTemplate("PickUpCube")).SetPosition(start + bd::Vec3{0, 0.5f, 0});
  s.Frames(3);
  ASSERT_EQ(scene.FindAllWithTag("Respawn").size(), 3u) << "stacked";
  // A roller across the track a little ahead.
  scene.Instantiate(scene.FindTemplate("ObstacleFull")).SetPosition({0, 0.64f, start.z + 6});

  bd::TouchInput::Find(s.engine())->Feed({bd::TouchEvent::Kind::Down, 0, {540, 960}});
  bd::TouchInput::Find(s.engine())->Feed({bd::TouchEvent::Kind::Up, 0, {540, 960}}, 1);
  float shake = 0;
  for (int f = 0; f < 60; ++f) {  // 1 s at 14 units a second: through the roller
    s.Frames(1);
    shake = std::max(shake, s.Get<FixCam>("CameraRig/MainCamera").shakeDuration);
  }
  EXPECT_EQ(scene.FindAllWithTag("Respawn").size(), 2u);
  EXPECT_GT(shake, 0.0f);
  EXPECT_FALSE(s.LoggedError());
}

}  // namespace
}  // namespace game
