// Resting bodies falling asleep: how soon the scene says, what a sleeping body reads, and that
// a scene without settings gets the defaults back.

#include <gtest/gtest.h>

#include <string>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "support/SceneTestContext.h"

namespace {

using bd::Collider;
using bd::RigidBody;
using bd::Vec3;
using bdtest::SceneTestContext;

std::string Scene(const std::string& settings) {
  return "objects:\n" + settings +
         "  - {name: Floor, position: [0, -0.5, 0], components: [{Collider: {size: [10, 1, 10]}}]}\n"
         "  - {name: Box, position: [0, 0.5, 0], components: [{Collider: {}}, {RigidBody: {}}]}\n";
}

// A box rests on the floor for a while, then the floor goes: an awake box falls at once, a
// sleeping one stays where it was until something wakes it.
TEST(SleepTest, ARestingBodySleepsAfterTheScenesRestingTime) {
  struct Case {
    const char* name;
    std::string settings;
    int restSteps;
    bool asleep;
  };
  const Case cases[] = {
      {"default, 1 s", "", 50, false},
      {"default, 3 s", "", 150, true},
      {"0.5 s, after 1 s", "  - {name: Settings, components: [{PhysicsSettings: {sleepAfter: 0.5}}]}\n", 50, true},
      {"0.5 s, after 0.3 s", "  - {name: Settings, components: [{PhysicsSettings: {sleepAfter: 0.5}}]}\n", 15, false},
      {"never, after 4 s", "  - {name: Settings, components: [{PhysicsSettings: {sleepAfter: 0}}]}\n", 200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneTestContext g(Scene(c.settings));
    g.Steps(c.restSteps);
    g.Get<Collider>("Floor").SetEnabled(false);
    g.Steps(25);
    if (c.asleep) {
      EXPECT_NEAR(g.Object("Box").position().y, 0.5f, 0.05f) << "asleep: it stays";
    } else {
      EXPECT_LT(g.Object("Box").position().y, -0.5f) << "awake: it fell with the floor";
    }
  }
}

// A body that falls asleep reads as still, so a rest check sees it resting, and a body taken out
// of the world and put back later (a cube picked up, then kicked) starts from rest, not with the
// crawl it had before it slept.
TEST(SleepTest, ASleepingBodyReadsStillAndStartsFromRestWhenPutBack) {
  SceneTestContext g(Scene("  - {name: Settings, components: [{PhysicsSettings: {sleepAfter: 0.5}}]}\n"));
  RigidBody& box = g.Get<RigidBody>("Box");
  box.SetVelocity({3, 0, 0});  // slides to a stop on the floor
  g.Steps(150);
  EXPECT_EQ(box.velocity(), Vec3{}) << "asleep";
  const Vec3 restedAt = g.Object("Box").position();
  box.isKinematic = true;
  g.Get<Collider>("Box").SetEnabled(false);
  g.Steps(5);
  box.isKinematic = false;
  g.Get<Collider>("Box").SetEnabled(true);
  g.Steps(10);
  EXPECT_NEAR(g.Object("Box").position().x, restedAt.x, 1e-3f) << "put back, it did not crawl on";
}

TEST(SleepTest, ASceneWithoutSettingsHasTheDefaults) {
  SceneTestContext g(Scene("  - {name: Settings, components: [{PhysicsSettings: {sleepAfter: 0.5}}]}\n"));
  bd::PhysicsWorld& world = bd::PhysicsSystem::Of(g.engine())->world();
  EXPECT_EQ(world.sleepAfter(), 0.5f);
  g.Load(Scene(""));
  EXPECT_EQ(world.sleepAfter(), bd::PhysicsWorld::kDefaultSleepAfter);
}

}  // namespace
