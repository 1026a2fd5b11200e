/*
 * Exercises the hole the runner steers and the objects that rise out of the ground ahead of it.
 * The first half sends operations by name to the hole and follows three linked values: its width,
 * its meter and the speed it writes into another object's machine. The second half moves the
 * runner near buried objects and steps the physics, following them from waiting through rising and
 * surfacing to being drawn in or removed. Many expectations sit exactly on a threshold, where
 * float rounding decides whether one more change happens.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/machine/Machine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "run/HoleSize.h"
#include "run/MoveToHole.h"
#include "support/SceneTestContext.h"

namespace game {
namespace {

using bd::Vec3;
using bdtest::SceneTestContext;

constexpr const char* kHole = R"(
objects:
  - name: Flow
    components:
      - Machine: {machine: Run}
  - name: Hole
    tag: GameController
    components:
      - HoleSize: {Speed: Flow}
machines:
  Run:
    variables:
      speed: {float: 12}
    states:
      Running:
)";

// Owns the scene and looks components up afresh on each call. Operations go through Send by name,
// so the tests take the same route as a message from another object.
struct Hole {
  SceneTestContext g{kHole};
  HoleSize& hole() { return g.Get<HoleSize>("Hole"); }
  bd::SceneObject& obj() { return g.Object("Hole"); }
  float speedVar() { return g.Get<bd::Machine>("Flow").GetFloat("speed"); }
  void Call(const char* op, int times = 1) {
    for (int i = 0; i < times; ++i) obj().Send(op);
  }
};

TEST(HoleTest, WideningAndNarrowingMoveTheMeterAndTheSpeed) {
  Hole h;
  EXPECT_EQ(h.hole().SpeedChange, 12) << "copied from the machine at start";
  h.Call("Bigger");
  EXPECT_FLOAT_EQ(h.obj().localScale().x, 1.1f);
  EXPECT_FLOAT_EQ(h.obj().localScale().z, 1.1f);
  EXPECT_EQ(h.obj().localScale().y, 1);
  // Exact equality is meant here: the limit is compared at higher precision than the stored float,
  // so 1.3f still counts as below it and one more 0.05 is added.
  EXPECT_EQ(h.hole().dead, 1.3f + 0.05f) << "the float nearest 1.3 is below 1.3, so it still grows";
  EXPECT_FLOAT_EQ(h.speedVar(), 12.1f);
  h.Call("Bigger");
  EXPECT_EQ(h.hole().dead, 1.3f + 0.05f) << "capped";

  // 1.5 is exactly representable as a float, so this hits the lower width limit precisely: the
  // width stays while the meter still drops from 1.35 to 1.3.
  h.obj().SetLocalScale({1.5f, 1, 1.5f});
  h.Call("Smaller");
  EXPECT_EQ(h.obj().localScale().x, 1.5f) << "1.5 is not above 1.5";
  EXPECT_FLOAT_EQ(h.hole().dead, 1.3f);
  EXPECT_FLOAT_EQ(h.speedVar(), 12.1f);

  h.obj().SetLocalScale({2.3f, 1, 2.3f});
  h.Call("Bigger");
  EXPECT_FLOAT_EQ(h.obj().localScale().x, 2.4f) << "the float nearest 2.3 is below 2.3";
  h.Call("Bigger");
  EXPECT_FLOAT_EQ(h.obj().localScale().x, 2.4f);
}

TEST(HoleTest, FromBaseWidth14WideningsAndThen10Narrowings) {
  Hole h;
  h.Call("Bigger", 14);
  EXPECT_NEAR(h.obj().localScale().x, 2.4f, 1e-5);
  h.Call("Bigger", 3);
  EXPECT_NEAR(h.obj().localScale().x, 2.4f, 1e-5);
  // Ten narrowings of 0.1 take 2.4 to 1.4. The ninth lands near 1.5, and the tenth still counts
  // because the accumulated sum is a hair above 1.5, unlike the exact 1.5 set by hand in the test
  // above.
  h.Call("Smaller", 10);
  EXPECT_NEAR(h.obj().localScale().x, 1.4f, 1e-5);
}

TEST(HoleTest, SpeedStaysInItsBand) {
  Hole h;
  bd::Machine& m = h.g.Get<bd::Machine>("Flow");
  h.hole().SpeedChange = 14;
  // 77 is a marker value: any write to the machine's variable would replace it, so finding it
  // afterwards proves that nothing was written.
  m.SetFloat("speed", 77);
  h.Call("AddSpeed");
  EXPECT_EQ(h.hole().SpeedChange, 14);
  EXPECT_EQ(h.speedVar(), 77) << "not written at the top of the band";
  // The limit is tested before the 0.1 is added, so 13.95 passes and ends at 14.05, above the
  // band's top.
  h.hole().SpeedChange = 13.95f;
  h.Call("AddSpeed");
  EXPECT_FLOAT_EQ(h.speedVar(), 14.05f);
  h.hole().SpeedChange = 10;
  h.Call("SubSpeed");
  EXPECT_EQ(h.speedVar(), 14.05f) << "not lowered at the bottom of the band";
  h.hole().SpeedChange = 10;
  h.Call("AddSpeed", 40);
  EXPECT_NEAR(h.speedVar(), 14.00002f, 1e-5) << "40 raises from 10 end just above 14";
  EXPECT_GT(h.speedVar(), 14);
}

TEST(HoleTest, TwentySixNarrowingsFromAFullMeterHoldTheHoleAtWidthOne) {
  Hole h;
  h.Call("AddSpeed");  // a full meter: 1.35
  h.obj().SetLocalScale({2, 1, 2});
  // 1.35 - 25 * 0.05 is 0.1 on paper, but the float sum stops just above it. That is why the hold
  // starts with the 26th narrowing and not the 25th.
  h.Call("Smaller", 25);
  EXPECT_NEAR(h.hole().dead, 0.1000001f, 1e-7);
  // The width is set back to 2 before each step, so the step itself shows whether the hold acts.
  // The 3 in y shows that only x and z are forced to 1.
  h.obj().SetLocalScale({2, 3, 2});
  h.g.Steps(1);
  EXPECT_EQ(h.obj().localScale(), (Vec3{2, 3, 2})) << "0.1000001 is not below 0.1";
  h.Call("Smaller");
  h.g.Steps(1);
  EXPECT_EQ(h.obj().localScale(), (Vec3{1, 3, 1}));
  h.obj().SetLocalScale({2, 3, 2});
  h.g.Steps(1);
  EXPECT_EQ(h.obj().localScale(), (Vec3{1, 3, 1})) << "held at width 1 every step";
  h.Call("Bigger");
  h.obj().SetLocalScale({2, 3, 2});
  h.g.Steps(1);
  EXPECT_EQ(h.obj().localScale(), (Vec3{2, 3, 2})) << "one widening lifts the meter back";
}

TEST(HoleTest, WithoutTheSpeedMachineTheOperationsFailAfterChangingTheMeter) {
  // The capture has to exist before the scene is built, because the first error is logged while
  // the scene starts.
  bd::LogCapture log;
  SceneTestContext g(R"(
objects:
  - name: Hole
    components:
      - HoleSize:
)");
  EXPECT_TRUE(log.ContainsPrefix("error in HoleSize.Started: missing reference Speed"));
  HoleSize& h = g.Get<HoleSize>("Hole");
  g.Object("Hole").Send("AddSpeed");
  EXPECT_FLOAT_EQ(h.dead, 1.35f);
  // With no machine to copy from, the speed starts at 0 and gains 0.1. Both values change before
  // the missing reference stops the operation.
  EXPECT_FLOAT_EQ(h.SpeedChange, 0.1f);
  EXPECT_TRUE(log.ContainsPrefix("error in HoleSize.AddSpeed: missing reference Speed"));
}

// Rising objects ---------------------------------------------------------------------------

constexpr const char* kTrack = R"(
objects:
  - name: Runner
    tag: Player
    components:
      - Collider: {isTrigger: true}
      - RigidBody: {isKinematic: true}
  - name: Hole
    tag: GameController
    position: [2, 0, 80]
  - name: Ground
    position: [0, -1.5, 0]
    components:
      - Collider: {size: [100, 1, 400]}
  - name: Rock
    position: [-1, 0, 70]
    components:
      - Collider: {}
      - RigidBody: {}
      - MoveToHole:
    children:
      - name: Moss
  - name: Tall
    position: [1, 2.7, 200]
    scale: [2, 2, 2]
    components:
      - Collider: {}
      - RigidBody: {}
      - MoveToHole:
)";

TEST(HoleTest, RisingObjectsWaitBuriedThenRiseAndSurface) {
  SceneTestContext g(kTrack);
  bd::SceneObject& rock = g.Object("Rock");
  MoveToHole& m = g.Get<MoveToHole>("Rock");
  g.Steps(3);
  EXPECT_EQ(rock.localScale(), (Vec3{0, 0, 0}));
  EXPECT_FALSE(g.Object("Rock/Moss").activeSelf());
  EXPECT_EQ(rock.position().y, -3);
  EXPECT_TRUE(g.Get<bd::Collider>("Rock").isTrigger);
  EXPECT_FALSE(g.Get<bd::RigidBody>("Rock").useGravity);

  g.Object("Runner").SetPosition({0, 0, 9.9f});  // 60.1 behind: still waiting
  g.Steps(1);
  EXPECT_EQ(rock.position().y, -3);
  // The gap from 10 to 70 is now exactly 60, which ends the wait. The same step restores the
  // scale, wakes the child and makes the first rise of 0.2, from -3 to -2.8.
  g.Object("Runner").SetPosition({0, 0, 10});
  g.Steps(1);
  EXPECT_EQ(rock.localScale(), (Vec3{1, 1, 1}));
  EXPECT_TRUE(g.Object("Rock/Moss").activeSelf());
  EXPECT_NEAR(rock.position().y, -2.8f, 1e-5);
  g.Steps(12);
  EXPECT_FALSE(m.gotoTop);
  g.Steps(1);  // 14 rises: -0.2, at the surface (and one world step of gravity on top)
  // 14 rises of 0.2 bring -3 to -0.2. Gravity is switched on in that same step, so the body also
  // falls 9.81 * 0.02 * 0.02, about 0.004.
  EXPECT_NEAR(rock.position().y, -0.2f - 9.81f * 0.02f * 0.02f, 1e-4);
  EXPECT_TRUE(m.gotoTop);
  EXPECT_FALSE(g.Get<bd::Collider>("Rock").isTrigger);
  EXPECT_TRUE(g.Get<bd::RigidBody>("Rock").useGravity);

  // Already at the surface after the sink: up at once, without its scale.
  EXPECT_TRUE(g.Get<MoveToHole>("Tall").gotoTop);
  EXPECT_EQ(g.Object("Tall").localScale(), (Vec3{0, 0, 0}));
}

TEST(HoleTest, TheHoleDrawsASurfacedObjectForAtMost28Steps) {
  SceneTestContext g(kTrack);
  bd::SceneObject& rock = g.Object("Rock");
  MoveToHole& m = g.Get<MoveToHole>("Rock");
  g.Object("Runner").SetPosition({0, 0, 20});
  g.Steps(60);  // surfaced and settled on the ground
  ASSERT_TRUE(m.gotoTop);
  const float y = rock.position().y;
  rock.Send("HoleGetU");
  g.Steps(28);
  EXPECT_TRUE(m.Touched);
  EXPECT_NEAR(m.followSharpness, 0.78f, 1e-5);
  g.Steps(1);
  EXPECT_FALSE(m.Touched) << "the 29th step ends the draw";
  // Each of the 29 steps takes 0.0075 off the scale, 0.2175 in all. The object is drawn to a point
  // 0.6 beyond the hole's z of 80.
  EXPECT_NEAR(rock.localScale().x, 1 - 29 * 0.0075f, 1e-5);
  EXPECT_NEAR(rock.position().x, 2, 0.01);
  EXPECT_NEAR(rock.position().z, 80.6f, 0.01);
  // The draw leaves y to gravity: the shrinking box settles on the ground.
  EXPECT_NEAR(rock.position().y, y - 29 * 0.0075f / 2, 0.01);
  const Vec3 p = rock.position();
  rock.Send("HoleGetU");
  g.Steps(1);
  EXPECT_FALSE(m.Touched) << "one more shrink step, and over";
  EXPECT_NEAR(rock.position().x, p.x, 1e-3);
}

TEST(HoleTest, OnlySurfacedObjectsGoBelowTwo) {
  SceneTestContext g(kTrack);
  // References are used instead of plain pointers because the objects may be destroyed during the
  // test, and IsSet then turns false.
  bd::ObjectRef rock(&g.Object("Rock"));
  bd::ObjectRef tall(&g.Object("Tall"));
  g.Object("Ground").SetActive(false);
  g.Steps(50);
  EXPECT_FALSE(tall.IsSet()) << "surfaced at once, fell with gravity, removed";
  EXPECT_TRUE(rock.IsSet()) << "buried at -3, it waits";
  g.Object("Runner").SetPosition({0, 0, 10});
  // The rise takes 14 steps. The remaining 86, over 1.7 s of falling, carry the rock well below
  // -2.
  g.Steps(100);
  EXPECT_FALSE(rock.IsSet());
}

TEST(HoleTest, FirstPlacesTheObjectAtItsSurfaceAtOnce) {
  SceneTestContext g(kTrack);
  bd::SceneObject& rock = g.Object("Rock");
  g.Steps(1);
  rock.Send("First");
  EXPECT_EQ(rock.localPosition(), (Vec3{-1, -0.48f, 70}));
  EXPECT_FALSE(g.Get<bd::Collider>("Rock").isTrigger);
  EXPECT_FALSE(g.Get<bd::RigidBody>("Rock").useGravity) << "gravity stays off";
  // 10 units behind would normally end the wait, so an unchanged position and a scale still at 0
  // show that First has ended the rise for good.
  g.Object("Runner").SetPosition({0, 0, 60});
  g.Steps(5);
  EXPECT_EQ(rock.localPosition(), (Vec3{-1, -0.48f, 70})) << "no rise after First";
  EXPECT_EQ(rock.localScale(), (Vec3{0, 0, 0}));
}

}  // namespace
}  // namespace game
