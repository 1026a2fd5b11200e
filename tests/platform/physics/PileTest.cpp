// A tall pile of thin slabs, as the kick leaves one: how deep its slabs may sink into each other
// and still be pushed apart through their velocities decides whether it holds itself up.

#include <gtest/gtest.h>

#include <string>

#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "support/SceneTestContext.h"

namespace {

using bd::RigidBody;
using bdtest::SceneTestContext;

constexpr int kSlabs = 30;

// Thirty slabs a quarter unit thick standing on each other two units over a long floor, held in
// x and unable to turn, as the kick holds them, falling asleep after half a second of rest.
std::string Pile(const std::string& settings) {
  std::string s = "objects:\n  - {name: Settings, components: [{PhysicsSettings: {sleepAfter: 0.5" + settings +
                  "}}]}\n  - {name: Floor, position: [0, -0.5, 100], components: [{Collider: {size: [10, 1, 400]}}]}\n";
  for (int i = 0; i < kSlabs; ++i) {
    s += "  - {name: Slab" + std::to_string(i) + ", position: [0, " + std::to_string(2.125 + 0.25 * i) +
         ", 0], components: [{Collider: {size: [0.9, 0.25, 0.9]}}, {RigidBody: {drag: 0.8, constraints: 114}}]}\n";
  }
  return s;
}

// The pile is sent forward at 30 units a second, lands, slides and stops. Left standing, its top
// is where thirty slabs reach (7.375, less a little squeeze); with the engine's depth the
// weight pressed its lowest slabs into each other and out at its foot.
TEST(PileTest, AKickedPileStandsWhenItsDeepContactsArePushedApartThroughTheVelocities) {
  struct Case {
    const char* name;
    std::string settings;
    float lowest, highest;  // where the top slab ends
  };
  const Case cases[] = {
      {"the engine's 0.04: it sank", "", 0, 6.6f},
      {"0.08: it stands", ", pushApartDepth: 0.08", 7.1f, 7.375f},
      {"as the level plays: resting below 1.5 a second, sweeps stopping at 0.1: it stands",
       ", pushApartDepth: 0.08, restSpeed: 1.5, solverTolerance: 0.1", 7.1f, 7.375f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneTestContext g(Pile(c.settings));
    for (int i = 0; i < kSlabs; ++i) {
      g.Get<RigidBody>("Slab" + std::to_string(i)).AddForce({0, 0, 30}, bd::ForceMode::VelocityChange);
    }
    g.Steps(200);  // 4 s
    const std::string top = "Slab" + std::to_string(kSlabs - 1);
    EXPECT_GT(g.Object(top).position().y, c.lowest);
    EXPECT_LT(g.Object(top).position().y, c.highest);
    EXPECT_EQ(g.Get<RigidBody>(top).velocity().Length(), 0) << "at rest, asleep";
  }
}

TEST(PileTest, ASceneWithoutSettingsHasTheEnginesDepthToleranceAndRestSpeed) {
  SceneTestContext g(Pile(", pushApartDepth: 0.08, restSpeed: 1.5, solverTolerance: 0.1"));
  bd::PhysicsWorld& world = bd::PhysicsSystem::Of(g.engine())->world();
  EXPECT_FLOAT_EQ(world.pushApartDepth(), 0.08f);
  EXPECT_FLOAT_EQ(world.restSpeed(), 1.5f);
  EXPECT_FLOAT_EQ(world.solverTolerance(), 0.1f);
  g.Load("objects:\n  - {name: Floor, components: [{Collider: {}}]}\n");
  EXPECT_FLOAT_EQ(world.pushApartDepth(), bd::PhysicsWorld::kDefaultPushApartDepth);
  EXPECT_FLOAT_EQ(world.restSpeed(), bd::PhysicsWorld::kDefaultRestSpeed);
  EXPECT_FLOAT_EQ(world.solverTolerance(), bd::PhysicsWorld::kDefaultSolverTolerance);
}

// The pile's last half metre a second is its slabs settling on each other, not travel: counted
// as rest, it sleeps sooner; a solver that stops once its sweeps change nothing sleeps it no later.
TEST(PileTest, AKickedPileCountedAtRestBelowAFasterSpeedSleepsSooner) {
  const auto stepsToSleep = [](const std::string& settings) {
    SceneTestContext g(Pile(", pushApartDepth: 0.08" + settings));
    for (int i = 0; i < kSlabs; ++i) {
      g.Get<RigidBody>("Slab" + std::to_string(i)).AddForce({0, 0, 30}, bd::ForceMode::VelocityChange);
    }
    const std::string top = "Slab" + std::to_string(kSlabs - 1);
    for (int step = 1; step <= 400; ++step) {
      g.Steps(1);
      if (g.Get<RigidBody>(top).velocity().Length() == 0) return step;
    }
    return 1000;
  };
  const int engine = stepsToSleep("");
  const int faster = stepsToSleep(", restSpeed: 1.5");
  const int level = stepsToSleep(", restSpeed: 1.5, solverTolerance: 0.1");
  EXPECT_LT(engine, 400) << "it sleeps with the engine's speeds too";
  EXPECT_LT(faster, engine);
  EXPECT_LE(level, faster + 5);
}

}  // namespace
