#include <gtest/gtest.h>

#include "app/App.h"
#include "camera/FixCam.h"
#include "platform/input/TouchInput.h"
#include "platform/math/Mat4.h"
#include "platform/render/Renderer.h"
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


struct Box {
  bd::Vec3 lo, hi;
  bool Overlaps(const Box& o) const {
    return lo.x < o.hi.x && o.lo.x < hi.x && lo.y < o.hi.y && o.lo.y < hi.y && lo.z < o.hi.z && o.lo.z < hi.z;
  }
};

// The world box of what an object draws: its mesh (box 1 across; cylinder 1 across, 2 along y)
// through its world matrix.
Box DrawnBox(const bd::SceneObject& o) {
  const bd::Vec3 half = o.Get<bd::Renderer>().mesh == "cylinder" ? bd::Vec3{0.5f, 1, 0.5f} : bd::Vec3{0.5f, 0.5f, 0.5f};
  Box b{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
  for (int i = 0; i < 8; ++i) {
    const bd::Vec3 p = o.LocalToWorld().TransformPoint(
        {i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z});
    b.lo = {std::min(b.lo.x, p.x), std::min(b.lo.y, p.y), std::min(b.lo.z, p.z)};
    b.hi = {std::max(b.hi.x, p.x), std::max(b.hi.y, p.y), std::max(b.hi.z, p.z)};
  }
  return b;
}

// An obstacle that meets a stack of ten breaks on the cube it takes: in no frame does a cube of
// the stack lie inside it, it takes exactly one cube, the rest of the stack stays stacked under
// the runner, and what is left of it (its chunks) is gone a second later.
TEST(ObstacleHitTest, AnObstacleBreaksOnTheCubeItTakesAndNeverPassesThroughTheStack) {
  struct Case {
    const char* what;
    const char* obstacle;
    float x;
  };
  for (const Case& c : {Case{"the roller across the track", "ObstacleFull", 0},
                        Case{"the side block reaching the centre line", "ObstacleSide", -1.7f}}) {
    SCOPED_TRACE(c.what);
    bdtest::SceneTestContext s;
    s.LoadLevel();
    bd::Scene& scene = s.scene();
    bd::SceneObject& runner = s.Object("Runner");
    s.Object("StarterCubes").SetActive(false);
    // Only this case's obstacle: the level's own (its first post stands at z 24) stay away.
    for (bd::SceneObject* o : scene.FindAllWithTag("Obstacle")) o->SetActive(false);
    for (int i = 0; i < 10; ++i) {
      s.Call("StackFeeder", "SendEvent", std::string("feed"));
      s.Frames(1);
    }
    ASSERT_EQ(scene.FindAllWithTag("Respawn").size(), 10u);
    bd::ObjectRef obstacle = &scene.Instantiate(scene.FindTemplate(c.obstacle));
    obstacle->SetPosition({c.x, 0.64f, runner.position().z + 8});

    bd::TouchInput::Find(s.engine())->Feed({bd::TouchEvent::Kind::Down, 0, {540, 960}});
    bd::TouchInput::Find(s.engine())->Feed({bd::TouchEvent::Kind::Up, 0, {540, 960}}, 1);
    int frames = 0;
    for (; frames < 90 && obstacle.IsSet(); ++frames) {  // 1.5 s at 14 units a second
      s.Frames(1);
      if (!obstacle.IsSet() || !obstacle->ActiveInHierarchy()) break;
      const Box drawn = DrawnBox(*obstacle);
      for (bd::SceneObject* cube : scene.FindAllWithTag("Respawn")) {
        const bd::Vec3 p = cube->position();
        const Box b{{p.x - 0.5f, p.y - 0.125f, p.z - 0.5f}, {p.x + 0.5f, p.y + 0.125f, p.z + 0.5f}};
        ASSERT_FALSE(b.Overlaps(drawn)) << "frame " << frames << ": a cube at z " << p.z << ", y " << p.y
                                        << " inside the obstacle (z " << drawn.lo.z << ".." << drawn.hi.z << ")";
      }
    }
    ASSERT_LT(frames, 90) << "the runner met it";
    EXPECT_FALSE(obstacle.IsSet() && obstacle->ActiveInHierarchy()) << "it broke";
    s.Frames(2);
    const std::vector<bd::SceneObject*> stack = scene.FindAllWithTag("Respawn");
    EXPECT_EQ(stack.size(), 9u) << "one cube a hit";
    for (const bd::SceneObject* cube : stack) {
      EXPECT_NEAR(cube->position().x, runner.position().x, 1e-3) << "still stacked under the runner";
      EXPECT_NEAR(cube->position().z, runner.position().z, 1e-3);
    }
    EXPECT_TRUE(s.Exists("ObstacleBreak")) << "its chunks fly";
    EXPECT_TRUE(s.Exists("CubePoof")) << "the cube is knocked off";
    s.Frames(70);
    for (const char* effect : {"ObstacleBreak", "CubePoof", "HitEffect"}) {
      EXPECT_FALSE(s.Exists(effect)) << effect << " removed itself";
    }
    EXPECT_FALSE(s.LoggedError());
  }
}

}  // namespace
}  // namespace game
