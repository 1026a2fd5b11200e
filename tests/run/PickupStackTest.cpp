/*
 * Follows cubes from the runner's trigger onto the stack and off it again, by a hit, a loss or the
 * final kick. Pickups happen in physics steps, while the list of cubes is refreshed in frames, so
 * tests run a frame before relying on the list. Impulses are queued and change a velocity at the
 * next step, but a velocity set directly shows at once. The kick's strength combines the number of
 * listed cubes with a level read from the saved settings or the status object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "progress/GameStatus.h"
#include "run/PlayerControllerStackColor.h"
#include "run/deleteCube.h"
#include "support/TestGame.h"

namespace game {
namespace {

using bd::Vec3;
using bdtest::TestGame;

// The runner carries a trigger; cubes float (no gravity) so that only the stack moves them.
constexpr const char* kScene = R"(
objects:
  - name: GameStatus
    components:
      - GameStatus:
  - name: Runner
    tag: Player
    position: [0, 0, 50]
    components:
      - Collider: {size: [1, 2, 1], isTrigger: true}
      - RigidBody: {isKinematic: true}
      - PlayerControllerStackColor: {stackPosition: Runner/Stack, player: Runner}
      - deleteCube: {Particle: Poof}
    children:
      - {name: Stack, position: [0, 0.5, 2]}
templates:
  Poof:
    name: Poof
  Cube:
    name: Cube
    tag: PickUp
    components:
      - Collider: {size: [1, 0.25, 1]}
      - RigidBody: {useGravity: false, mass: 3, constraints: 8}
  Loose:
    name: Loose
    tag: Respawn
    components:
      - Collider: {size: [1, 0.25, 1]}
      - RigidBody: {useGravity: false}
)";

// Wraps a running game built from the scene above. The list is returned by reference, so it shows
// the component's current content, and an entry can refer to a cube that has since been destroyed.
struct Stack {
  explicit Stack(TestGame::Options o = {}) : g(kScene, std::move(o)) {}
  TestGame g;

  PlayerControllerStackColor& controller() { return g.Get<PlayerControllerStackColor>("Runner"); }
  std::vector<bd::ObjectRef>& list() { return g.Get<deleteCube>("Runner").AllCube; }

  /// A cube of that height dropped into the runner's trigger, picked up in the next step.
  bd::SceneObject& Pick(float scaleY = 1, const char* tag = "PickUp") {
    // Tag, scale and position are set before the step because the trigger contact in that step
    // decides the pickup. The position is the runner's starting place, so this works only while
    // the runner is still there.
    bd::SceneObject& c = g.scene().Instantiate(g.scene().FindTemplate("Cube"));
    c.SetTag(tag);
    c.SetLocalScale({1, scaleY, 1});
    c.SetPosition({0, 0, 50});
    g.Steps(1);
    return c;
  }
  /// `n` released cubes in a row along +x, away from the runner.
  void Loose(int n) {
    // Cubes one unit wide stand 3 apart, so they don't touch each other, and without gravity they
    // stay at height 20 until kicked.
    for (int i = 0; i < n; ++i) g.scene().Instantiate(g.scene().FindTemplate("Loose")).SetPosition({float(3 * i), 20, 0});
    g.Frames(1);  // the stack list follows
  }
};

TEST(PickupStackTest, KickMultiplierFollowsTheKickLevelAtStartAndOnRequest) {
  struct Case {
    int level;
    float multiplier;
    const char* text;
  };
  // From level 2 the expected multiplier is 1 + level / 24: level 3 gives 1.125 and level 10 gives
  // 1.416667. Levels 0 and 1 both give exactly 1.
  const Case cases[] = {{0, 1, "1"}, {1, 1, "1"}, {2, 1.083333f, "1.083333"}, {3, 1.125f, "1.125"},
                        {10, 1.416667f, "1.416667"}};
  for (const auto& [level, multiplier, text] : cases) {
    SCOPED_TRACE(level);
    bd::LogCapture log;
    Stack s(TestGame::Options::Prefs({{"Kicklvl", level}}));
    EXPECT_FLOAT_EQ(s.controller().ForceLvl, multiplier);
    EXPECT_TRUE(log.Contains(std::string("Froce ") + text));
  }
  bd::LogCapture log;
  Stack s;
  // The level is changed on the status object after the start, and the multiplier is expected to
  // match it once ChangeForce has been sent.
  s.g.Get<GameStatus>("GameStatus").Kicklvl = 10;
  s.g.Obj("Runner").Send("ChangeForce");
  EXPECT_TRUE(log.Contains("Froce1.416667"));
  EXPECT_FLOAT_EQ(s.controller().ForceLvl, 1.416667f);
}

TEST(PickupStackTest, WithoutTheHubTheKickHasNoForce) {
  Stack s;
  s.g.Obj("GameStatus").SetActive(false);
  bd::LogCapture log;
  s.g.Obj("Runner").Send("ChangeForce");
  EXPECT_TRUE(log.ContainsPrefix("error in PlayerControllerStackColor.ChangeForce: missing reference"));
}

TEST(PickupStackTest, PickedCubesStackUnderTheRunnerNewestAtTheBottom) {
  Stack s;
  bd::SceneObject& stack = s.g.Obj("Runner/Stack");
  bd::SceneObject& first = s.Pick();
  EXPECT_EQ(first.parent(), &stack);
  EXPECT_EQ(first.position(), stack.position());
  EXPECT_TRUE(first.CompareTag("Respawn"));
  EXPECT_TRUE(first.Get<bd::RigidBody>().isKinematic);
  EXPECT_FALSE(first.Get<bd::Collider>().enabled());
  EXPECT_EQ(s.controller().parentPickup.Get(), &first);
  EXPECT_EQ(s.list().size(), 1u) << "refreshed in the frame of the pickup, after the physics step";

  // The newest cube takes the stack point and becomes a child of the first, which moves up by one
  // cube height, 0.25. The first cube therefore stays the root, and moving it moves the whole
  // stack.
  bd::SceneObject& second = s.Pick(1);
  EXPECT_EQ(second.parent(), &first);
  EXPECT_EQ(second.position(), stack.position());
  EXPECT_NEAR(first.position().y, stack.position().y + 0.25f, 1e-6);

  s.Pick(0.5f);  // flatter than 0.75: the stack goes down
  EXPECT_NEAR(first.position().y, stack.position().y, 1e-6);
  EXPECT_NEAR(second.position().y, stack.position().y - 0.25f, 1e-6) << "riding on the root";

  s.Pick(1, "Untagged");
  s.g.Frames(1);
  EXPECT_EQ(s.list().size(), 3u) << "only PickUp cubes are taken";
  EXPECT_EQ(s.list().front().Get(), &first);
  EXPECT_EQ(s.list().back()->localScale().y, 0.5f) << "stacking order";

  // Released cubes that touch the runner again stay where they are: their tag is Respawn now.
  s.g.Obj("Runner").Send("Boom");
  s.g.Obj("Runner").SetPosition({0, 0, 60});
  s.g.Steps(2);
  EXPECT_EQ(first.parent(), &stack) << "Boom keeps the parents";
  EXPECT_FALSE(first.Get<bd::RigidBody>().isKinematic);
  EXPECT_TRUE(first.Get<bd::Collider>().enabled());
}

TEST(PickupStackTest, DeletethisTakesTheNewestCubeAndLowersTheStack) {
  Stack s;
  bd::SceneObject& root = s.Pick();
  s.Pick();
  bd::SceneObject& newest = s.Pick();
  s.g.Frames(1);
  // Taken before the call, since Deletethis lowers the root by 0.25 while the particle is expected
  // at the root's old place, one unit ahead in z.
  const Vec3 rootBefore = root.position();
  bd::ObjectRef gone(&newest);
  s.g.Obj("Runner").Send("Deletethis");
  bd::SceneObject* poof = s.g.scene().FindPath("Poof", false);
  ASSERT_NE(poof, nullptr);
  EXPECT_EQ(poof->position(), rootBefore + Vec3(0, 0, 1));
  EXPECT_EQ(poof->parent(), nullptr);
  EXPECT_NEAR(root.position().y, rootBefore.y - 0.25f, 1e-6);
  EXPECT_TRUE(gone.IsSet()) << "gone at the end of the frame";
  s.g.Frames(1);
  EXPECT_FALSE(gone.IsSet());
  // Two frames are needed: the first destroys the cube, and the second lets the list drop it.
  s.g.Frames(1);
  EXPECT_EQ(s.list().size(), 2u);

  // A second hit a frame later, before the list is refreshed, takes the next cube (it used to
  // raise a missing reference on the cube the first hit destroyed).
  bd::SceneObject& second = *s.list().back();
  bd::ObjectRef alsoGone(&second);
  bd::LogCapture log;
  s.g.Obj("Runner").Send("Deletethis");
  // One frame destroys the cube but leaves the list a frame behind, so the second hit meets an
  // entry whose cube is gone and must pass over it.
  s.g.Frames(1);
  s.g.Obj("Runner").Send("Deletethis");
  EXPECT_FALSE(log.ContainsPrefix("error in")) << (log.lines().empty() ? "" : log.lines().back());
  EXPECT_FALSE(alsoGone.IsSet());

  // An empty list changes nothing.
  Stack empty;
  empty.g.Obj("Runner").Send("Deletethis");
  EXPECT_EQ(empty.g.scene().FindPath("Poof", false), nullptr);
}

TEST(PickupStackTest, BoomLoseThrowsEveryCubeOffTheStack) {
  Stack s;
  bd::SceneObject& cube = s.Pick();
  bd::RigidBody& body = cube.Get<bd::RigidBody>();
  // Seeding twice with the same value lets the test draw the very vector BoomLose will draw. This
  // holds only while nothing else takes a random number in between and BoomLose draws this
  // direction first.
  bd::Random::Seed(7);
  const Vec3 randomVelocity = bd::Random::OnUnitSphere() * 7;
  bd::Random::Seed(7);
  s.g.Obj("Runner").Send("BoomLose");
  EXPECT_EQ(cube.parent(), nullptr);
  EXPECT_EQ(body.mass, 1);
  EXPECT_EQ(body.constraints, 0);
  EXPECT_FALSE(body.isKinematic);
  EXPECT_TRUE(cube.Get<bd::Collider>().enabled());
  EXPECT_TRUE(cube.CompareTag("Respawn"));
  EXPECT_EQ(body.velocity(), randomVelocity) << "set at once";
  s.g.Steps(1);
  // An impulse changes velocity by impulse / mass. The template's mass is 3, so the full 5 up and
  // 6 forward arrive only because BoomLose has set the mass to 1.
  const Vec3 expected = randomVelocity + Vec3{0, 5, 6};  // the impulses land at the step, for mass 1
  EXPECT_NEAR(body.velocity().x, expected.x, 1e-4);
  EXPECT_NEAR(body.velocity().y, expected.y, 1e-4);
  EXPECT_NEAR(body.velocity().z, expected.z, 1e-4);
}

TEST(PickupStackTest, PropulseKicksEveryCubeByStackSizeAndKickLevel) {
  struct Case {
    int cubes, kickLevel;
    float impulse;
    const char* line;
  };
  // The impulse is the product of the three logged factors: 4 * 7.5 * 1 = 30 for 10 cubes, and 4 *
  // 14 * 1.416667 = 79.33 for 40 cubes at level 10. The middle factor grows with the size of the
  // stack.
  const Case cases[] = {
      {10, 1, 30, "force de base = 4 , puissance palette = 7.5, puissance lvl = 1total de la force = 30"},
      {25, 1, 40, "force de base = 4 , puissance palette = 10, puissance lvl = 1total de la force = 40"},
      {40, 10, 79.33333f,
       "force de base = 4 , puissance palette = 14, puissance lvl = 1.416667total de la force = 79.33333"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cubes);
    Stack s(TestGame::Options::Prefs({{"Kicklvl", c.kickLevel}}));
    s.Loose(c.cubes);
    bd::LogCapture log;
    s.g.Obj("Runner").Send("Propulse");
    // One identical line is expected per cube, so this also proves that the kick reached each of
    // them exactly once.
    EXPECT_EQ(log.lines(), std::vector<std::string>(size_t(c.cubes), c.line));
    s.g.Steps(1);
    for (bd::SceneObject* o : s.g.scene().FindAllWithTag("Respawn")) {
      const bd::RigidBody& b = o->Get<bd::RigidBody>();
      EXPECT_NEAR(b.velocity().z, c.impulse, 1e-4);
      EXPECT_EQ(b.constraints, 114);
    }
  }
}

TEST(PickupStackTest, PropulseNeedsReleasedCubesAndSomeCubesAtAll) {
  Stack s;
  bd::LogCapture log;
  s.g.Obj("Runner").Send("Propulse");
  EXPECT_TRUE(log.lines().empty()) << "no cube, no line";

  bd::SceneObject& cube = s.Pick();
  const Vec3 before = cube.position();
  s.g.Obj("Runner").Send("Propulse");
  s.g.Steps(3);
  EXPECT_EQ(cube.position(), before) << "still kinematic: the kick does nothing";
  // The kick did reach the cube, since its mass went from 3 to 1, but a kinematic body doesn't
  // respond to impulses.
  EXPECT_EQ(cube.Get<bd::RigidBody>().mass, 1);
}

}  // namespace
}  // namespace game
