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
      {"0.08, as the level plays: it stands", ", pushApartDepth: 0.08", 7.1f, 7.375f},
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

TEST(PileTest, ASceneWithoutSettingsHasTheEnginesDepth) {
  SceneTestContext g(Pile(", pushApartDepth: 0.08"));
  bd::PhysicsWorld& world = bd::PhysicsSystem::Of(g.engine())->world();
  EXPECT_FLOAT_EQ(world.pushApartDepth(), 0.08f);
  g.Load("objects:\n  - {name: Floor, components: [{Collider: {}}]}\n");
  EXPECT_FLOAT_EQ(world.pushApartDepth(), bd::PhysicsWorld::kDefaultPushApartDepth);
}

}  // namespace
