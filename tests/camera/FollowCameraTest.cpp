#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "camera/Camera2.h"
#include "camera/camera.h"
#include "platform/math/Quat.h"
#include "platform/scene/Scene.h"
#include "support/SceneTestContext.h"

namespace game {
namespace {

// The runner with its stack list, and a camera carrying one follow variant.
std::string Rig(const std::string& variant, bd::Vec3 runner, const std::string& extra = "") {
  return R"(
objects:
  - name: Runner
    tag: Player
    position: [)" +
         std::to_string(runner.x) + ", " + std::to_string(runner.y) + ", " + std::to_string(runner.z) + R"(]
    components:
      - deleteCube:
  - name: MainCamera
    tag: MainCamera
    components:
      - Camera:
      - )" + variant +
         ": {player: Runner" + extra + "}\n";
}

// Makes the runner's stack `n` cubes long; the stack list catches up in this frame's refresh.
void SetStack(bdtest::SceneTestContext& s, int n) {
  std::vector<bd::SceneObject*> cubes = s.scene().FindAllWithTag("Respawn");
  for (int i = int(cubes.size()); i < n; ++i) s.scene().CreateObject("Cube").SetTag("Respawn");
  for (int i = n; i < int(cubes.size()); ++i) s.scene().Destroy(*cubes[size_t(i)]);
  s.Steps(1);
}

// One step of whichever variant the object carries; returns its target.
bd::Vec3 Follow(bd::SceneObject& o, float dt) {
  if (auto* a = o.TryGet<camera>()) {
    a->Follow(dt);
    return a->NewPos;
  }
  auto& b = o.Get<Camera2>();
  b.Follow(dt);
  return b.NewPos;
}

TEST(cameraTest, BacksOffByTheStackTableAndFollowsSideways) {
  const struct {
    int cubes;
    float added;
  } table[] = {{0, 0},   {4, 0},   {5, 1},   {9, 1},   {10, 2},  {19, 2},  {20, 4},  {29, 4},
               {30, 6},  {39, 6},  {40, 8},  {49, 8},  {50, 10}, {59, 10}, {60, 12}, {65, 13}, {100, 20}};
  bdtest::SceneTestContext s(Rig("camera", {5, 0.5f, 100}));
  auto& cam = s.Get<camera>("MainCamera");
  for (const auto& row : table) {
    SCOPED_TRACE(row.cubes);
    SetStack(s, row.cubes);
    cam.Follow(0.02f);
    // The height is absolute: the runner's y of 0.5 plays no part. Distance 6 past z = 3.
    EXPECT_NEAR(cam.NewPos.x, 1.1f, 1e-5);
    EXPECT_FLOAT_EQ(cam.NewPos.y, 7 + row.added);
    EXPECT_FLOAT_EQ(cam.NewPos.z, 100 - 6 - row.added);
  }
}

TEST(Camera2Test, BacksOffInSevenStepsAndNeverMoreThan25) {
  const struct {
    int cubes;
    float added;
  } table[] = {{0, 0},   {11, 0},  {12, 3},  {23, 3},  {24, 6},  {31, 6},  {32, 8},  {47, 8},
               {48, 12}, {59, 12}, {60, 15}, {79, 15}, {80, 20}, {99, 20}, {100, 25}, {200, 25}};
  bdtest::SceneTestContext s(Rig("Camera2", {-2, 0.5f, 100}));
  auto& cam = s.Get<Camera2>("MainCamera");
  for (const auto& row : table) {
    SCOPED_TRACE(row.cubes);
    SetStack(s, row.cubes);
    cam.Follow(0.02f);
    EXPECT_FLOAT_EQ(cam.NewPos.x, 4) << "a fixed lateral line";
    EXPECT_FLOAT_EQ(cam.NewPos.y, 0.5f + 4 + row.added);
    EXPECT_FLOAT_EQ(cam.NewPos.z, 100 - 5 - row.added);
  }
}

TEST(FollowCameraTest, TheNearBaseDistanceAtZ3ShowsOneStepLateWithASmallStack) {
  const struct {
    const char* variant;
    int cubes;
    float firstZ, nextZ;  // target z in the step the runner reaches z = 3, and the one after
  } cases[] = {
      {"camera", 0, 3 - 10, 3 - 6},
      {"camera", 5, 3 - 7, 3 - 7},  // at the first step the new base applies at once
      {"Camera2", 0, 3 - 10, 3 - 5},
      {"Camera2", 12, 3 - 8, 3 - 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.variant) + " with " + std::to_string(c.cubes));
    bdtest::SceneTestContext s(Rig(c.variant, {0, 0, 2}));
    SetStack(s, c.cubes);
    const auto followOnce = [&] { return Follow(s.Object("MainCamera"), 0.02f).z; };
    followOnce();  // still before z = 3
    s.Object("Runner").SetPosition({0, 0, 3});
    EXPECT_FLOAT_EQ(followOnce(), c.firstZ);
    EXPECT_FLOAT_EQ(followOnce(), c.nextZ);
  }
}

TEST(Camera2Test, ReframesTheEndOfTheTrackFrom420And442) {
  bdtest::SceneTestContext s(Rig("Camera2", {0, 0.5f, 419.9f}));
  auto& cam = s.Get<Camera2>("MainCamera");
  bd::SceneObject& runner = s.Object("Runner");
  SetStack(s, 100);
  cam.Follow(0.02f);
  EXPECT_FLOAT_EQ(cam.NewPos.y, 0.5f + 29);

  runner.SetPosition({0, 0.5f, 420});
  cam.Follow(0.02f);
  EXPECT_EQ(cam.NewPos, (bd::Vec3{4, 0.5f + 4, 420 - 6})) << "4 above and 6 behind, not 29 and 30";
  EXPECT_FLOAT_EQ(cam.followSharpness, 0.05f);
  EXPECT_FLOAT_EQ(cam.followSharpness2, 0.05f);

  runner.SetPosition({0, 0.5f, 442});
  bd::SceneObject& self = s.Object("MainCamera");
  const bd::Vec3 before = self.position();
  const bd::Quat turnBefore = self.rotation();
  cam.Follow(1.0f / 30);
  const bd::Vec3 target{9, 4.5f, 436};
  EXPECT_EQ(cam.NewPos, target);
  EXPECT_EQ(cam.rotationVector, (bd::Vec3{20, -49, 0}));
  // A smooth swing: 5 % of the way in 1/30 s, for the position and the turn alike.
  const bd::Vec3 expected = before + (target - before) * 0.05f;
  EXPECT_LT((self.position() - expected).Length(), 1e-3f);
  const bd::Quat turn = bd::Quat::Nlerp(turnBefore, bd::Quat::FromEuler({20, -49, 0}), 0.05f);
  EXPECT_LT((self.forward() - turn * bd::Vec3::Forward()).Length(), 1e-4f);

  // Made for good: back before 420 the end framing stays.
  runner.SetPosition({0, 0.5f, 100});
  cam.Follow(0.02f);
  EXPECT_FLOAT_EQ(cam.NewPos.x, 9);
  EXPECT_FLOAT_EQ(cam.followSharpness, 0.05f);
}

TEST(FollowCameraTest, ApproachesAtTheSamePaceWhateverTheStepLength) {
  for (const char* variant : {"camera", "Camera2"}) {
    SCOPED_TRACE(variant);
    bd::Vec3 after[3];
    bd::Vec3 facing[3];
    const int stepsPerSecond[3] = {30, 50, 60};
    for (int k = 0; k < 3; ++k) {
      bdtest::SceneTestContext s(Rig(variant, {1, 0, 50}, ", followSharpness: 0.05"));
      bd::SceneObject& self = s.Object("MainCamera");
      self.SetPosition({0, 0, 0});
      self.SetRotation(bd::Quat::Identity());
      Follow(self, 0);  // settles the base distance (the runner is past z = 3); moves nothing
      for (int i = 0; i < stepsPerSecond[k]; ++i) {
        Follow(self, 1.0f / float(stepsPerSecond[k]));
      }
      after[k] = self.position();
      facing[k] = self.forward();
    }
    for (int k = 1; k < 3; ++k) {
      EXPECT_LT((after[k] - after[0]).Length(), 1e-3f) << stepsPerSecond[k] << " steps a second";
      EXPECT_LT((facing[k] - facing[0]).Length(), 1e-3f) << stepsPerSecond[k] << " steps a second";
    }
    // After 1 s a sharpness of 0.05 per 1/30 s leaves 0.95^30 of the gap.
    bdtest::SceneTestContext s(Rig(variant, {1, 0, 50}, ", followSharpness: 0.05"));
    Follow(s.Object("MainCamera"), 0);
    const bd::Vec3 target = Follow(s.Object("MainCamera"), 0);
    const bd::Vec3 expected = target * float(1 - std::pow(0.95, 30));
    EXPECT_LT((after[0] - expected).Length(), 1e-3f);
  }
}

TEST(FollowCameraTest, WithoutTheStackListTheCameraStaysPut) {
  bdtest::SceneTestContext s(R"(
objects:
  - name: Runner
    tag: Player
    position: [0, 0, 50]
  - name: MainCamera
    tag: MainCamera
    position: [1, 2, 3]
    components:
      - Camera:
      - camera: {player: Runner}
)");
  s.Steps(3);
  EXPECT_EQ(s.Object("MainCamera").position(), (bd::Vec3{1, 2, 3}));
  EXPECT_TRUE(s.log.ContainsPrefix("error in camera.PhysicsStep: missing reference deleteCube on Runner"));
}

}  // namespace
}  // namespace game
