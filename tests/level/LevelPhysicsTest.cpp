// The shipped level's physics content: the runner's and the hole's triggers, which always stand
// on the ground, never make contacts with it (nothing in the game listens to them), while the
// ground still carries the cubes.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "support/SceneTestContext.h"

namespace game {
namespace {

TEST(LevelPhysicsTest, TheRunnersAndTheHolesTriggersNeverMeetTheGround) {
  bdtest::SceneTestContext s;
  s.LoadLevel();
  s.Touch(bd::TouchEvent::Kind::Down, 540, 1500);
  s.Frames(2);
  s.Touch(bd::TouchEvent::Kind::Up, 540, 1500);
  s.Frames(60);
  bd::PhysicsWorld& world = bd::PhysicsSystem::Of(s.engine())->world();
  std::vector<std::pair<bd::Collider*, bd::Collider*>> pairs;
  world.TriggerOverlaps(pairs);
  const bd::Collider& ground = s.Get<bd::Collider>("RunGround");
  for (const auto& [a, b] : pairs) {
    EXPECT_NE(a, &ground) << b->object().Path();
    EXPECT_NE(b, &ground) << a->object().Path();
  }
  // The run is on, and a cube the runner has not reached still lies on the ground.
  EXPECT_GT(s.Object("Runner").position().z, 5);
  EXPECT_NEAR(s.Object("StarterCubes/Cube2").position().y, 0.125f, 0.02f);
}

}  // namespace
}  // namespace game
