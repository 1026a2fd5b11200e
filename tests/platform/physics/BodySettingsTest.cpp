// Collision filtering, surface and body settings, and the step mover, through small scenes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/StepMover.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Scene.h"
#include "support/SceneTestContext.h"

namespace {

using bd::Collider;
using bd::RigidBody;
using bd::Vec3;
using bdtest::SceneTestContext;

/// Counts the trigger contacts its object receives.
class Hits : public bd::Behaviour {
  BD_COMPONENT(Hits)
 public:
  // Adds one entry per call, so the length of the list is the number of contacts begun, and a
  // repeated report of the same pair would show.
  void TriggerEntered(Collider& other) override { seen.push_back(other.object().name()); }
  std::vector<std::string> seen;
};

// The info is built once, on the first call, and keeps its address for the rest of the run, so
// every scene made by Game can be given the same pointer.
const bd::ClassInfo& Hits::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<Hits>("Hits").Build();
  return info;
}

// Passes the Hits class along with the scene text, so that the YAML may list it among an object's
// components.
SceneTestContext Game(const std::string& yaml) { return SceneTestContext(yaml, bdtest::SceneOptions{.extra = {&Hits::Info()}}); }

TEST(BodySettingsTest, ColliderPairsMeetOnlyWhenEachGroupIsInTheOthersMask) {
  struct Case {
    const char* name;
    const char* gate;    // group and mask of a static trigger
    const char* runner;  // of a kinematic box moving through it
    bool reported;
  };
  // Groups and masks are bit sets, and both directions must share a bit. Group 4 with mask 2
  // against group 2 with mask 5 passes, as 4 & 5 = 4 and 2 & 2 = 2. Against group 1 with mask 7 it
  // fails, as 1 & 2 = 0, although 4 & 7 = 4. Group 0 has no bit to share with any mask.
  const Case cases[] = {
      {"defaults meet everything", "", "", true},
      {"pickup sees the runner", "group: 4, mask: 2", "group: 2, mask: 5", true},
      {"pickup ignores a world body", "group: 4, mask: 2", "group: 1, mask: 7", false},
      {"one side's mask is enough to refuse", "group: 4, mask: 2", "group: 2, mask: 1", false},
      {"no group at all", "group: 0", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneTestContext g = Game(std::string("objects:\n"
                                  "  - {name: Gate, components: [{Collider: {isTrigger: true, ") +
                      c.gate + "}}, {Hits: }]}\n"
                               "  - {name: Runner, position: [0, 0, -3], components: [{Collider: {" +
                      c.runner + "}}, {RigidBody: {isKinematic: true}}]}\n");
    // Thirty moves of 0.2 take the runner from z = -3 to z = 3, right through the gate at the
    // origin. The boxes overlap for several steps in a row, yet a passage counts as one contact.
    for (int i = 0; i < 30; ++i) {
      g.Object("Runner").Translate({0, 0, 0.2f});
      g.Steps(1);
    }
    EXPECT_EQ(g.Object("Gate").TryGet<Hits>()->seen.size(), c.reported ? 1u : 0u);
  }
}

TEST(BodySettingsTest, AFilteredSolidPairPassesThroughAndAChangedMaskTakesEffect) {
  SceneTestContext g(R"(
objects:
  - {name: Floor, position: [0, -0.5, 0], components: [{Collider: {size: [10, 1, 10], group: 1, mask: 1}}]}
  - {name: Ghost, position: [-2, 0.5, 0], components: [{Collider: {group: 2}}, {RigidBody: {}}]}
  - {name: Crate, position: [2, 0.5, 0], components: [{Collider: {}}, {RigidBody: {}}]}
)");
  // The floor's top is at y = 0. In 25 steps (0.5 s) a free body drops 9.81 * 0.5 * 0.52 / 2 =
  // 1.28, from 0.5 to about -0.78, which is clearly below the -0.5 limit.
  g.Steps(25);
  EXPECT_LT(g.Object("Ghost").position().y, -0.5f) << "the floor's mask leaves group 2 out";
  EXPECT_NEAR(g.Object("Crate").position().y, 0.5f, 0.05f) << "the default group rests on it";
  // The mask is a plain field, so no setter announces the change. The crate already touches the
  // floor here, which means that a pair in contact has to be filtered again too, not just new
  // ones.
  g.Get<Collider>("Floor").mask = 0;
  g.Steps(25);
  EXPECT_LT(g.Object("Crate").position().y, -0.5f) << "a mask changed by code refilters the pairs";
}

TEST(BodySettingsTest, FrictionAndRestitutionComeFromTheColliders) {
  struct Case {
    const char* name;
    const char* surface;  // fields of both the floor's and the box's collider
    float velocity;       // sideways, at the start
    float minDistance, maxDistance;  // travelled in 1 s
    bool bounces;
  };
  // The friction of a pair is the product of both colliders' values, and the two are equal here:
  // 0.6 * 0.6 = 0.36. The stopping distance is v * v / (2 * g * friction), and without friction
  // the box covers 3 * 1 s = 3.
  const Case cases[] = {
      {"frictionless: slides on", "friction: 0", 3, 2.95f, 3.05f, false},
      {"default friction 0.6: stops", "", 3, 1.0f, 1.5f, false},  // 9 / (2 g 0.36) = 1.27
      {"friction 1: stops sooner", "friction: 1", 3, 0.3f, 0.7f, false},      // 9 / (2 g) = 0.46
      {"restitution 1: bounces back up", "restitution: 1, friction: 0", 0, -0.01f, 0.01f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string s = c.surface;
    // Constraint mask 112 freezes the rotations, so friction slows the box without tipping it and
    // the distance depends on sliding alone. The bouncing case starts at y = 2, which leaves 1.5
    // to fall before the box touches the floor.
    SceneTestContext g("objects:\n"
               "  - {name: Floor, position: [0, -0.5, 0], components: [{Collider: {size: [40, 1, 40], " +
               s + "}}]}\n"
                   "  - {name: Box, position: [0, " +
               (c.bounces ? "2" : "0.5") + ", 0], components: [{Collider: {" + s +
               "}}, {RigidBody: {angularDrag: 0, constraints: 112}}]}\n");
    g.Get<RigidBody>("Box").SetVelocity({c.velocity, 0, 0});
    bool wentUp = false;
    // Looks at the velocity after each step instead of once at the end. The bouncing box lands
    // after about 0.55 s at 5.4 units per second, and by the end of the second it has slowed to
    // about 1 again, so a single late reading could miss the bounce.
    for (int i = 0; i < 50; ++i) {
      g.Steps(1);
      wentUp = wentUp || g.Get<RigidBody>("Box").velocity().y > 1;
    }
    const float x = g.Object("Box").position().x;
    EXPECT_GE(x, c.minDistance);
    EXPECT_LE(x, c.maxDistance);
    EXPECT_EQ(wentUp, c.bounces);
  }
}

TEST(BodySettingsTest, ABodyThatMayNotSleepStaysAwakeWhenItsSupportGoes) {
  SceneTestContext g(R"(
objects:
  - {name: Floor, position: [0, -0.5, 0], components: [{Collider: {size: [10, 1, 10]}}]}
  - {name: Sleeper, position: [-2, 0.5, 0], components: [{Collider: {}}, {RigidBody: {}}]}
  - {name: Waker, position: [2, 0.5, 0], components: [{Collider: {}}, {RigidBody: {canSleep: false}}]}
)");
  g.Steps(200);  // 4 s at rest: long enough to fall asleep
  // Removing the support does not wake the bodies resting on it. The two boxes differ only in
  // canSleep, so the sleeper hangs at 0.5 while the other drops about 1.28 in the next 25 steps.
  g.Get<Collider>("Floor").SetEnabled(false);
  g.Steps(25);
  EXPECT_NEAR(g.Object("Sleeper").position().y, 0.5f, 0.05f) << "asleep: nothing woke it";
  EXPECT_LT(g.Object("Waker").position().y, -0.5f) << "awake: it fell as soon as the floor went";
}

TEST(BodySettingsTest, DampingSlowsAFloatingBody) {
  SceneTestContext g(R"(
objects:
  - {name: Free, components: [{Collider: {}}, {RigidBody: {useGravity: false}}]}
  - {name: Damped, position: [5, 0, 0], components: [{Collider: {}}, {RigidBody: {useGravity: false, drag: 0.5}}]}
)");
  g.Get<RigidBody>("Free").SetVelocity({0, 0, 2});
  g.Get<RigidBody>("Damped").SetVelocity({0, 0, 2});
  // Fifty steps make one second, so 2 * 0.5 = 1 is left. Subtracting a plain 0.5 * 0.02 share per
  // step would leave 2 * 0.99^50 = 1.21, outside the tolerance.
  g.Steps(50);
  EXPECT_NEAR(g.Get<RigidBody>("Free").velocity().z, 2, 1e-4);
  EXPECT_NEAR(g.Get<RigidBody>("Damped").velocity().z, 1, 0.02) << "(1 - 0.5) per second";
}

TEST(BodySettingsTest, ABodyAddedOrRemovedByCodeChangesWhatItsColliderIs) {
  SceneTestContext g(R"(
objects:
  - {name: Crate, position: [0, 5, 0], components: [{Collider: {}}, {RigidBody: {enabled: false}}]}
)");
  // The exact comparison below works because a static collider's pose is not written back. A
  // dynamic body would have fallen by about 0.2 in these ten steps.
  g.Steps(10);
  EXPECT_EQ(g.Object("Crate").position().y, 5) << "a disabled body leaves a static collider";
  // Switching the body on has to turn the existing static collider into a dynamic one, and
  // switching it off has to turn it back, each without reloading the scene.
  g.Get<RigidBody>("Crate").SetEnabled(true);
  g.Steps(10);
  const float y = g.Object("Crate").position().y;
  EXPECT_LT(y, 5) << "enabled, it falls";
  g.Get<RigidBody>("Crate").SetEnabled(false);
  g.Steps(10);
  EXPECT_EQ(g.Object("Crate").position().y, y) << "disabled again, it stays";
}

TEST(BodySettingsTest, AStepMoverPlacesItsObjectOnItsCurveEachStepAndPushes) {
  SceneTestContext g(R"(
objects:
  - name: Runner
    position: [0, 0, 1]
    components:
      - Collider: {size: [0.6, 1.8, 0.6], center: [0, 0.9, 0]}
      - RigidBody: {isKinematic: true}
      - StepMover: {velocity: [0, 0, 12], amplitude: [2, 0, 0], frequency: [0.8, 0, 0], until: 1}
  - {name: Ball, position: [0, 0.3, 5], components: [{Collider: {shape: sphere, radius: 0.3}}, {RigidBody: {useGravity: false}}]}
)");
  bd::SceneObject& runner = g.Object("Runner");
  auto& mover = g.Get<bd::StepMover>("Runner");
  // The curve is start + velocity * t + amplitude * sin(frequency * t), with the angle in radians
  // and t counted in steps of 0.02 s. The first step already places the object at t = 0.02, not at
  // t = 0.
  g.Steps(1);
  EXPECT_NEAR(runner.position().x, 2 * std::sin(0.8 * 0.02), 1e-6);
  EXPECT_NEAR(runner.position().z, 1 + 12 * 0.02, 1e-5);
  g.Steps(24);
  EXPECT_EQ(mover.steps(), 25);
  EXPECT_NEAR(runner.position().z, 1 + 12 * 0.5, 1e-4);
  // This makes 75 steps, or 1.5 s, but the curve ends at until = 1. The runner therefore stays at
  // z = 1 + 12 * 1 = 13 instead of going on to 19.
  g.Steps(50);
  EXPECT_NEAR(runner.position().x, 2 * std::sin(0.8), 1e-5) << "held at the end of its curve";
  EXPECT_NEAR(runner.position().z, 13, 1e-4);
  EXPECT_GT(g.Object("Ball").position().z, 5.5f) << "the kinematic runner pushed the ball it ran into";
}

}  // namespace

namespace {

TEST(BodySettingsTest, SpheresRestOnBoxesRollOffTheirEdgesAndStopAtTheirWalls) {
  // The resting ball may not sleep, so the contact has to hold it up through all 100 steps. The
  // floor ends at x = 2, one unit from where the rolling ball starts. The thrown ball moves 0.2
  // per step, as much as the wall is thick.
  SceneTestContext g(R"(
objects:
  - {name: Floor, position: [0, -0.5, 0], components: [{Collider: {size: [4, 1, 40]}}]}
  - {name: Wall, position: [0, 0.5, 5], components: [{Collider: {size: [4, 1, 0.2]}}]}
  - {name: Resting, position: [-1, 0.3, 0], components: [{Collider: {shape: sphere, radius: 0.3}}, {RigidBody: {canSleep: false}}]}
  - {name: Rolling, position: [1, 0.3, 0], components: [{Collider: {shape: sphere, radius: 0.3}}, {RigidBody: {}}]}
  - {name: Thrown, position: [0, 0.3, 2], components: [{Collider: {shape: sphere, radius: 0.3}}, {RigidBody: {}}]}
)");
  g.Get<RigidBody>("Rolling").SetVelocity({3, 0, 0});
  g.Get<RigidBody>("Thrown").SetVelocity({0, 0, 10});
  g.Steps(100);
  EXPECT_NEAR(g.Object("Resting").position().y, 0.3f, 0.01f) << "resting on the box: neither sinking nor jumping";
  EXPECT_NEAR(g.Object("Resting").position().x, -1, 0.01f);
  EXPECT_LT(g.Object("Rolling").position().y, -1) << "rolled over the edge and fell";
  // The wall's near face is at 5 - 0.1 = 4.9, so the ball's centre has to stop a radius short of
  // it, at 4.6. The extra 0.02 allows for slight overlap.
  EXPECT_LT(g.Object("Thrown").position().z, 4.9f - 0.3f + 0.02f) << "stopped by the wall, not through it";
}

}  // namespace

namespace {

// The world reads again only the poses that moved: every way of moving must still reach it.
TEST(BodySettingsTest, StaticCollidersFollowEveryWayTheirObjectsMove) {
  SceneTestContext g(R"(
objects:
  - name: Base
    children:
      - name: Arm
        children:
          - {name: Wall, position: [0, 0, 10], components: [{Collider: {size: [4, 4, 1]}}]}
  - {name: Post, position: [0, 0, 20], components: [{Collider: {size: [4, 4, 1]}}]}
)");
  const bd::Ray ray{{0, 0, 0}, {0, 0, 1}};
  // Gives the z of the first surface along the ray, or -1 when nothing is hit, a value that no
  // collider ahead of the origin can produce.
  auto nearest = [&] {
    bd::RaycastHit hit;
    return bd::Physics::Raycast(g.engine(), ray, 100, bd::kAllLayers, hit) ? hit.point.z : -1.0f;
  };
  g.Steps(3);
  EXPECT_NEAR(nearest(), 9.5f, 1e-3);
  g.Object("Base").SetPosition({0, 0, 2});  // twice between two reads, from two levels up
  g.Object("Base/Arm").SetLocalPosition({0, 0, 1});
  g.Object("Base").SetPosition({0, 0, 3});
  // The wall's centre is now at 3 + 1 + 10 = 14 and its near face half a unit closer, at 13.5. The
  // first position given to Base must leave no trace.
  g.Steps(2);
  EXPECT_NEAR(nearest(), 13.5f, 1e-3);
  g.Object("Base").SetLocalScale({1, 1, 0.5f});  // scaled from above: the wall moves and thins
  // No step runs between the scaling and this ray, so the query itself has to pick up the new
  // pose. The wall's offset of 1 + 10 = 11 shrinks to 5.5 and its half depth to 0.25, which gives
  // 8.25.
  EXPECT_NEAR(nearest(), 3 + 0.5f * 11 - 0.25f, 1e-3);
  bd::SceneObject& wall = g.Object("Base/Arm/Wall");
  wall.SetParent(nullptr, false);  // to the root, keeping its local pose
  EXPECT_NEAR(nearest(), 9.5f, 1e-3);
  // Keeps the world pose this time, so the wall stays at z = 10 until Base moves from 3 to 40 and
  // carries it to 47.
  wall.SetParent(&g.Object("Base"), true);
  g.Object("Base").SetPosition({0, 0, 40});
  g.Object("Post").SetPosition({0, 0, 5});
  g.Steps(1);
  EXPECT_NEAR(nearest(), 4.5f, 1e-3) << "a root moved by code";
  g.Object("Post").SetPosition({0, 0, 6});
  EXPECT_NEAR(nearest(), 5.5f, 1e-3) << "and moved again, with nothing reading its world pose between";
}

}  // namespace
