/*
 * Runs small YAML scenes through the engine's fixed physics step and checks what comes out:
 * velocities, poses written back to objects, trigger contacts and ray hits. A test builds a
 * SceneTestContext, changes bodies, colliders or transforms through the scene, then steps, since
 * queued pushes and contacts take effect only in a step; the ray tests query without stepping.
 * Contacts are observed through ContactLog and its subclass Swallow, two components that Game
 * makes known to the scene so that YAML can name them. Expected numbers follow from a step of 0.02
 * s and gravity of 9.81.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Scene.h"
#include "support/SceneTestContext.h"

namespace {

using bd::Collider;
using bd::ForceMode;
using bd::RigidBody;
using bd::Vec3;
using bdtest::SceneTestContext;

/// Records the trigger contacts its object receives, as "own<-other".
class ContactLog : public bd::Behaviour {
  BD_COMPONENT(ContactLog)
 public:
  // Reads both names at the moment of the contact, so the entries keep the order of dispatch and
  // stay readable after a handler has switched the other object off.
  void TriggerEntered(Collider& other) override { seen.push_back(object().name() + "<-" + other.object().name()); }
  std::vector<std::string> seen;
};

const bd::ClassInfo& ContactLog::Info() {
  // Built on the first call and kept for the program's life, so the address that Game hands to
  // each scene stays valid.
  static const bd::ClassInfo info = bd::ClassBuilder<ContactLog>("ContactLog").Build();
  return info;
}

/// Takes whatever enters out of the world: its collider off, its object inactive.
class Swallow : public ContactLog {
  BD_COMPONENT(Swallow)
 public:
  void TriggerEntered(Collider& other) override {
    // The override replaces the base handler, so logging has to be called by name; it comes first,
    // while the other object is still as it was when it touched.
    ContactLog::TriggerEntered(other);
    // Two separate switches: making the object active again later leaves this one off, which the
    // dispatch test relies on.
    other.SetEnabled(false);
    other.object().SetActive(false);
  }
};

const bd::ClassInfo& Swallow::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<Swallow>("Swallow").Build();
  return info;
}

// The pointer is dereferenced unchecked, so the path must name an object that carries a log. The
// reference points into the scene and must not outlive it.
ContactLog& Log(SceneTestContext& g, const std::string& path) { return *g.Object(path).TryGet<ContactLog>(); }

/// A test scene whose objects may carry ContactLog and Swallow.
SceneTestContext Game(const std::string& yaml) { return SceneTestContext(yaml, bdtest::SceneOptions{.extra = {&ContactLog::Info(), &Swallow::Info()}}); }

// A mass other than 1 tells the force modes apart: a push of 2 adds 1 as an impulse but 2 as a
// velocity change. Without gravity, only the pushes and the set velocity show in the result.
constexpr const char* kFloating = R"(
objects:
  - name: Ball
    components:
      - Collider: {shape: sphere, radius: 0.5}
      - RigidBody: {mass: 2, useGravity: false}
)";

// Setting the velocity must not discard pushes queued earlier. The expected z of 1 comes from the
// set velocity, x from the two pushes: as a force, each adds 50 x 0.02 / 2 = 0.5, together 1.
TEST(PhysicsTest, QueuedImpulsesLandOnTopOfAVelocitySetAfterThem) {
  struct Case {
    const char* name;
    ForceMode mode;
    Vec3 push;
    Vec3 expected;  // mass 2, velocity set to (0, 0, 1) after two pushes
  };
  const Case cases[] = {
      {"impulse", ForceMode::Impulse, {2, 0, 0}, {2, 0, 1}},           // 2 x 2 / 2
      {"velocity change", ForceMode::VelocityChange, {2, 0, 0}, {4, 0, 1}},
      {"force", ForceMode::Force, {50, 0, 0}, {1, 0, 1}},              // 2 x 50 x 0.02 / 2
      {"acceleration", ForceMode::Acceleration, {50, 0, 0}, {2, 0, 1}},  // 2 x 50 x 0.02
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneTestContext g(kFloating);
    RigidBody& body = g.Get<RigidBody>("Ball");
    body.AddForce(c.push, c.mode);
    body.AddForce(c.push, c.mode);
    body.SetVelocity({0, 0, 1});
    EXPECT_EQ(body.velocity(), (Vec3{0, 0, 1})) << "a set velocity reads back at once";
    g.Steps(1);
    EXPECT_NEAR(body.velocity().x, c.expected.x, 1e-4);
    EXPECT_NEAR(body.velocity().z, c.expected.z, 1e-4);
    // A queue that was not emptied would add the pushes again here, taking the impulse case from 2
    // to 4.
    g.Steps(1);
    EXPECT_NEAR(body.velocity().x, c.expected.x, 1e-4) << "queued pushes land once";
  }
}

TEST(PhysicsTest, OneFixedStepOfTwentyMillisecondsPerPhysicsStep) {
  SceneTestContext g(R"(
objects:
  - name: Ball
    position: [0, 100, 0]
    components:
      - Collider: {shape: sphere}
      - RigidBody: {}
  - name: Floater
    position: [5, 100, 0]
    components:
      - Collider: {shape: sphere}
      - RigidBody: {useGravity: false}
)");
  g.Steps(1);
  EXPECT_NEAR(g.Get<RigidBody>("Ball").velocity().y, -9.81f * 0.02f, 1e-5);
  g.Frames(59);  // 60 frames in all: 50 steps, one second
  EXPECT_NEAR(g.Get<RigidBody>("Ball").velocity().y, -9.81f, 1e-3);
  // Fifty semi-implicit steps fall 9.81 x 0.02 x 0.02 x (1 + 2 + ... + 50), about 5.0 units, so
  // the bound leaves 0.2 to spare.
  EXPECT_LT(g.Object("Ball").position().y, 100 - 4.8f) << "dynamic bodies write their pose back";
  EXPECT_EQ(g.Object("Floater").position().y, 100) << "no gravity, no fall";
}

TEST(PhysicsTest, ConstraintMaskFreezesAxes) {
  SceneTestContext g(kFloating);
  RigidBody& body = g.Get<RigidBody>("Ball");
  body.constraints = 114;  // position x and every rotation
  // A velocity change ignores the mass, so the free axes must read back as exactly the 4 and 5
  // given here, while the 3 along x is lost to the mask.
  body.AddForce({3, 4, 5}, ForceMode::VelocityChange);
  body.SetAngularVelocity({1, 1, 1});
  g.Steps(5);
  // Compared exactly: a frozen axis may not drift even by a rounding error, and the same goes for
  // the rotation below, despite the spin set above.
  EXPECT_EQ(g.Object("Ball").position().x, 0);
  EXPECT_NEAR(body.velocity().y, 4, 1e-4);
  EXPECT_NEAR(body.velocity().z, 5, 1e-4);
  EXPECT_EQ(g.Object("Ball").rotation(), bd::Quat::Identity());
}

TEST(PhysicsTest, KinematicBodiesFollowTheirTransformAndPushDynamicOnes) {
  SceneTestContext g(R"(
objects:
  - name: Paddle
    components:
      - Collider: {size: [1, 1, 1]}
      - RigidBody: {isKinematic: true}
  - name: Box
    position: [0, 0, 1.2]
    components:
      - Collider: {size: [1, 1, 1]}
      - RigidBody: {useGravity: false}
)");
  bd::SceneObject& paddle = g.Object("Paddle");
  // The unit boxes start 0.2 apart, so the paddle reaches the box after two moves. Stepping after
  // each move of 0.1 keeps it from jumping past the box; thirty moves end at z = 3, far beyond the
  // box's start at 1.2.
  for (int i = 0; i < 30; ++i) {
    paddle.SetPosition(paddle.position() + Vec3{0, 0, 0.1f});
    g.Steps(1);
  }
  EXPECT_NEAR(paddle.position().z, 3, 1e-4) << "a kinematic body is never moved by the world";
  EXPECT_EQ(paddle.position().y, 0) << "nor by gravity";
  EXPECT_GT(g.Object("Box").position().z, 3.4f) << "the paddle pushed the box ahead of it";
}

TEST(PhysicsTest, DynamicChildrenWriteBackTheirWorldPoseAndFollowAMovedParent) {
  SceneTestContext g(R"(
objects:
  - name: Carrier
    position: [10, 0, 0]
    rotation: [0, 90, 0]
    scale: [2, 2, 2]
    children:
      - name: Crate
        position: [0, 5, 0]
        scale: [0.5, 0.5, 0.5]
        components:
          - Collider: {}
          - RigidBody: {}
)");
  bd::SceneObject& crate = g.Object("Carrier/Crate");
  // The carrier's scale doubles the local height of 5 to 10, and its turn about y leaves a
  // vertical offset alone. The two scales multiply to 1, so the crate is a unit box in the world.
  EXPECT_EQ(crate.position(), (Vec3{10, 10, 0}));
  g.Steps(10);
  // Free fall for 0.2 s: y = 10 - g t (t + dt) / 2 with the step's semi-implicit integration.
  EXPECT_NEAR(crate.position().y, 10 - 9.81f * 0.2f * 0.22f / 2, 1e-3);
  // The pose is written back under a turned and scaled parent; if that were not undone on the way
  // to the local position, the crate would stray sideways or fall by the wrong amount.
  EXPECT_NEAR(crate.position().x, 10, 1e-4);
  EXPECT_NEAR(crate.position().z, 0, 1e-4);
  // Taken before the carrier moves. The carrier keeps its own height, so a lower y afterwards can
  // only come from the crate's continued fall.
  const float y = crate.position().y;
  g.Object("Carrier").SetPosition({10, 0, 7});
  g.Steps(1);
  EXPECT_NEAR(crate.position().z, 7, 1e-4) << "moving the parent carried the child with it";
  EXPECT_LT(crate.position().y, y);
}

TEST(PhysicsTest, TriggerContactsAreReportedOnceWhenTheyBegin) {
  SceneTestContext g = Game(R"(
objects:
  - name: Gate
    components:
      - Collider: {size: [2, 2, 2], isTrigger: true}
      - ContactLog:
  - name: Runner
    position: [0, 0, -5]
    components:
      - Collider: {}
      - RigidBody: {isKinematic: true}
      - ContactLog:
)");
  ContactLog& gate = Log(g, "Gate");
  ContactLog& runner = Log(g, "Runner");
  bd::SceneObject& r = g.Object("Runner");
  r.SetPosition({0, 0, 0});
  // Three steps of unbroken overlap must still give a single entry on each side.
  g.Steps(3);
  EXPECT_EQ(gate.seen, std::vector<std::string>{"Gate<-Runner"});
  EXPECT_EQ(runner.seen, std::vector<std::string>{"Runner<-Gate"}) << "both objects hear of it";

  r.SetPosition({0, 0, -5});
  // This step while apart is what ends the contact. Moving away and back with no step between
  // would leave the world only the final, still touching pose to look at.
  g.Steps(1);
  r.SetPosition({0, 0, 0.5f});
  g.Steps(1);
  EXPECT_EQ(gate.seen.size(), 2u) << "leaving and coming back is a new contact";

  g.Get<Collider>("Runner").SetEnabled(false);
  // Here too the step with the collider off is needed for the old contact to end; the two steps
  // after it comes back add one entry, not two.
  g.Steps(1);
  g.Get<Collider>("Runner").SetEnabled(true);
  g.Steps(2);
  EXPECT_EQ(gate.seen.size(), 3u) << "a re-enabled collider begins a new contact";
}

// A contact is reported when at least one side is a trigger and at least one side has a body,
// kinematic or dynamic; it does not matter which side brings which. Two static triggers lack the
// body, and two solids lack the trigger.
TEST(PhysicsTest, TriggerContactsNeedATriggerAndABody) {
  struct Case {
    const char* name;
    const char* a;  // components of A, then of B, both at the origin
    const char* b;
    bool reported;
  };
  const Case cases[] = {
      {"two static triggers", "{Collider: {isTrigger: true}}", "{Collider: {isTrigger: true}}", false},
      {"static trigger, kinematic solid", "{Collider: {isTrigger: true}}",
       "{Collider: {}}, {RigidBody: {isKinematic: true}}", true},
      {"two kinematic triggers", "{Collider: {isTrigger: true}}, {RigidBody: {isKinematic: true}}",
       "{Collider: {isTrigger: true}}, {RigidBody: {isKinematic: true}}", true},
      {"static solid, kinematic solid", "{Collider: {}}", "{Collider: {}}, {RigidBody: {isKinematic: true}}", false},
      {"static solid, dynamic solid", "{Collider: {}}", "{Collider: {}}, {RigidBody: {useGravity: false}}", false},
      {"static solid, dynamic trigger", "{Collider: {}}",
       "{Collider: {isTrigger: true}}, {RigidBody: {useGravity: false}}", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fragments are items of a YAML flow list, so one string can hold a collider alone or a
    // collider and a body. Only A gets a log, and it must hear of the contact even where the
    // trigger is on B.
    SceneTestContext g = Game(std::string("objects:\n  - {name: A, components: [") + c.a +
                      ", {ContactLog: }]}\n  - {name: B, components: [" + c.b + "]}\n");
    g.Steps(2);
    EXPECT_EQ(Log(g, "A").seen.size(), c.reported ? 1u : 0u);
  }
}

TEST(PhysicsTest, HandlersMayTakeCollidersOutOfTheWorldDuringDispatch) {
  // Both boxes lie inside the gate from the start, so their contacts begin in the same step.
  // Removing P1 while its contact is handled must not lose the contact of P2 that follows.
  SceneTestContext g = Game(R"(
objects:
  - name: Gate
    components:
      - Collider: {size: [4, 4, 4], isTrigger: true}
      - Swallow:
  - {name: P1, components: [{Collider: {}}, {RigidBody: {useGravity: false}}]}
  - {name: P2, position: [1, 0, 0], components: [{Collider: {}}, {RigidBody: {useGravity: false}}]}
)");
  auto& swallow = *g.Object("Gate").TryGet<Swallow>();
  g.Steps(2);
  EXPECT_EQ(swallow.seen, (std::vector<std::string>{"Gate<-P1", "Gate<-P2"}));
  // Only the gate is left in the world after both boxes were swallowed.
  EXPECT_EQ(g.engine().FindSystem<bd::PhysicsSystem>()->world().size(), 1u);
  g.Object("P1").SetActive(true);
  g.Steps(1);
  EXPECT_EQ(swallow.seen.size(), 2u) << "P1 came back with its collider off";
}

TEST(PhysicsTest, RaycastsRespectLengthLayersAndEnabledColliders) {
  SceneTestContext g(R"(
objects:
  - name: Near
    layer: 3
    position: [0, 0, 5]
    components:
      - Collider: {isTrigger: true}
  - name: Far
    layer: 4
    position: [0, 0, 10]
    components:
      - Collider: {}
      - RigidBody: {isKinematic: true}
)");
  const bd::Ray ray{{0, 0, 0}, {0, 0, 1}};
  struct Case {
    const char* name;
    float length;
    uint32_t mask;
    const char* expected;  // nullptr: no hit
  };
  // Far is a unit box centred at z = 10, so its near face is at 9.5: a ray of length 9 stops short
  // of it and one of 9.6 reaches it.
  const Case cases[] = {
      {"nearest first, triggers included", 100, bd::kAllLayers, "Near"},
      {"other layers see through", 100, bd::LayerMask(4), "Far"},
      {"too short", 9, bd::LayerMask(4), nullptr},
      {"just long enough", 9.6f, bd::LayerMask(4), "Far"},
      {"a layer with nothing", 100, bd::LayerMask(7), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bd::RaycastHit hit;
    const bool didHit = bd::Physics::Raycast(g.engine(), ray, c.length, c.mask, hit);
    // Stops the test on a wrong outcome, because the lines below read the hit object and compare
    // it with a name that is null when no hit is expected.
    ASSERT_EQ(didHit, c.expected != nullptr);
    if (!didHit) continue;
    EXPECT_EQ(hit.object->name(), c.expected);
    EXPECT_EQ(hit.collider, &g.Get<Collider>(c.expected));
  }
  bd::RaycastHit hit;
  ASSERT_TRUE(bd::Physics::Raycast(g.engine(), ray, 100, bd::LayerMask(4), hit));
  EXPECT_NEAR(hit.point.z, 9.5f, 1e-3);
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3);
  // The normal points out of the face that was hit, back towards the ray's origin.
  EXPECT_NEAR(hit.normal.z, -1, 1e-4);

  g.Object("Far").SetPosition({0, 0, 20});  // moved since the last step: the ray sees it there
  ASSERT_TRUE(bd::Physics::Raycast(g.engine(), ray, 100, bd::LayerMask(4), hit));
  EXPECT_NEAR(hit.point.z, 19.5f, 1e-3);
  // With Near gone, the same ray and mask that found it first in the table must go on to Far.
  g.Get<Collider>("Near").SetEnabled(false);
  ASSERT_TRUE(bd::Physics::Raycast(g.engine(), ray, 100, bd::kAllLayers, hit));
  EXPECT_EQ(hit.object->name(), "Far") << "a disabled collider has left the world";
}

TEST(PhysicsTest, CollidersFollowTheirObjectsScale) {
  // The box is 2 deep with its centre 1 ahead of the object, so it spans z = 10 to 12 and its near
  // face lies on the object's origin.
  SceneTestContext g(R"(
objects:
  - name: Wall
    position: [0, 0, 10]
    components:
      - Collider: {size: [1, 1, 2], center: [0, 0, 1]}
)");
  const bd::Ray ray{{0, 0.3f, 0}, {0, 0, 1}};
  bd::RaycastHit hit;
  ASSERT_TRUE(bd::Physics::Raycast(g.engine(), ray, 100, bd::kAllLayers, hit));
  EXPECT_NEAR(hit.point.z, 10, 1e-3) << "the centre offset moves the box";
  // Size and offset both triple, giving a span of 10 to 16 with the near face unmoved. If only the
  // size were scaled, the box would reach from 8 to 14 and the ray would hit at 8.
  g.Object("Wall").SetLocalScale({1, 1, 3});
  ASSERT_TRUE(bd::Physics::Raycast(g.engine(), ray, 100, bd::kAllLayers, hit));
  EXPECT_NEAR(hit.point.z, 10, 1e-3) << "scaled about the object's origin, with its centre";
  g.Object("Wall").SetLocalScale({0, 0, 0});
  EXPECT_FALSE(bd::Physics::Raycast(g.engine(), ray, 100, bd::kAllLayers, hit)) << "scaled to nothing";
}

}  // namespace

// A kinematic trigger that stands still for a while (a pickup waiting on the track) is spared
// the world's per-step work; it must still hear of everything that comes to touch it, however
// that happens.
TEST(PhysicsTest, AStillKinematicTriggerStillHearsOfWhatComesToTouchIt) {
  struct Case {
    const char* name;
    const char* other;  // the other object's components, 5 units to the side
    // A plain function pointer is enough because the lambdas in the table capture nothing;
    // whatever they touch they look up in the scene passed in.
    void (*act)(SceneTestContext& g);
    int steps;  // after the act
  };
  // The rolling sphere has 4 units to cover before the surfaces meet, 0.4 s or 20 steps at speed
  // 10; its 50 steps carry it through and out the other side, still as one contact. It may not
  // sleep, whereas the body in the last case is left free to, so that the pickup finds it asleep.
  const Case cases[] = {
      {"a kinematic runner moved onto it", "{Collider: {}}, {RigidBody: {isKinematic: true}}",
       [](SceneTestContext& g) { g.Object("Other").SetPosition({0, 0, 0}); }, 2},
      {"a body rolling into it", "{Collider: {shape: sphere, radius: 0.5}}, {RigidBody: {useGravity: false, canSleep: false}}",
       [](SceneTestContext& g) { g.Get<RigidBody>("Other").SetVelocity({-10, 0, 0}); }, 50},
      {"a static collider moved onto it", "{Collider: {}}",
       [](SceneTestContext& g) { g.Object("Other").SetPosition({0.5f, 0, 0}); }, 2},
      {"it moved onto a static collider", "{Collider: {}}",
       [](SceneTestContext& g) { g.Object("Pickup").SetPosition({4.5f, 0, 0}); }, 2},
      {"it moved onto a sleeping body", "{Collider: {}}, {RigidBody: {useGravity: false}}",
       [](SceneTestContext& g) { g.Object("Pickup").SetPosition({4.5f, 0, 0}); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneTestContext g = Game(std::string(R"(
objects:
  - name: Pickup
    components: [{Collider: {isTrigger: true}}, {RigidBody: {isKinematic: true}}, {ContactLog: }]
  - name: Other
    position: [5, 0, 0]
    components: [)") + c.other + "]\n");
    g.Steps(200);  // 4 s: long enough for a free body to fall asleep
    // Nothing may have touched during the wait, so that the entry checked below can only come from
    // the act.
    ASSERT_TRUE(Log(g, "Pickup").seen.empty());
    c.act(g);
    g.Steps(c.steps);
    // Comparing the whole list also rules out a second report of the same contact.
    EXPECT_EQ(Log(g, "Pickup").seen, std::vector<std::string>{"Pickup<-Other"});
  }
}
