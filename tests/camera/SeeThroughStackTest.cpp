#include <gtest/gtest.h>

#include <string>

#include "camera/SeeThroughStack.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"
#include "support/SceneTestContext.h"

namespace game {
namespace {

TEST(SeeThroughStackTest, ASightlineCrossesAMeshOnlyWhereItPassesThroughIt) {
  // A box 2 wide, 1 high and 1 deep centred on (0, 1, 0), turned 90 degrees about y: in the world
  // it reaches x -0.5..0.5, y 0.5..1.5, z -1..1.
  const bd::Mat4 box = bd::Mat4::Trs({0, 1, 0}, bd::Quat::FromEuler({0, 90, 0}), {2, 1, 1});
  const struct {
    const char* what;
    bd::Vec3 eye, target;
    bool crosses;
  } cases[] = {
      {"straight through", {0, 1, -5}, {0, 1, 5}, true},
      {"down through the top", {0, 5, 0.9f}, {0, 0, 0.9f}, true},
      {"past the turned box's short side", {0.6f, 1, -5}, {0.6f, 1, 5}, false},
      {"over it", {0, 2, -5}, {0, 1.6f, 5}, false},
      {"stops short of it", {0, 1, -5}, {0, 1, -1.1f}, false},
      {"starts beyond it", {0, 1, 1.1f}, {0, 1, 5}, false},
      {"from inside", {0, 1, 0}, {0, 1, 5}, true},
      {"along a face, outside", {0.51f, 1, -5}, {0.51f, 1, 5}, false},
      {"slanting across", {-5, 1.4f, -1.2f}, {5, 1.4f, 1.2f}, true},
      {"cutting the corner at x 0.5, z 1", {-3, 1, 4.4f}, {4.4f, 1, -3}, true},
      {"just missing that corner", {-3, 1, 4.6f}, {4.6f, 1, -3}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SeeThroughStack::Crosses(box, c.eye, c.target), c.crosses) << c.what;
  }
}

// The stack's cubes stand square to the world, and are tested in it without their own frame: a
// square slab answers as its twin turned a quarter round (as square as it, as wide as deep,
// but tested in its own frame), over sightlines every way through, past and short of it; one
// turned by a hair, as a cube picked up off the track is, counts as square.
TEST(SeeThroughStackTest, ASquareMeshAnswersAsTheSameMeshTestedInItsOwnFrame) {
  const bd::Vec3 at{0.3f, 2, 7}, size{0.9f, 0.25f, 0.9f};
  const bd::Mat4 square = bd::Mat4::Trs(at, bd::Quat::FromEuler({0, 2e-6f, 0}), size);
  const bd::Mat4 turned = bd::Mat4::Trs(at, bd::Quat::FromEuler({0, 90, 0}), size);
  ASSERT_NE(square.m[0][2], 0) << "a hair off square";
  uint32_t seed = 12345;
  const auto next = [&seed](float lo, float hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * float(seed >> 8) / float(1u << 24);
  };
  int crossing = 0;
  for (int i = 0; i < 4000; ++i) {
    const bd::Vec3 eye{next(-2, 2), next(0, 6), next(2, 12)};
    const bd::Vec3 target{next(-1.5f, 2), next(0, 4), next(5, 9)};
    const bool crosses = SeeThroughStack::Crosses(square, eye, target);
    crossing += crosses;
    ASSERT_EQ(crosses, SeeThroughStack::Crosses(turned, eye, target)) << "segment " << i;
  }
  EXPECT_GT(crossing, 200) << "enough of them cross it";
  EXPECT_LT(crossing, 3800) << "and enough miss";
  // Straight down and straight along an axis, where one direction does not move at all.
  EXPECT_TRUE(SeeThroughStack::Crosses(square, {0.3f, 5, 7}, {0.3f, 0, 7}));
  EXPECT_FALSE(SeeThroughStack::Crosses(square, {0.8f, 5, 7}, {0.8f, 0, 7}));
  EXPECT_FALSE(SeeThroughStack::Crosses(square, {0.3f, 5, 7}, {0.3f, 2.2f, 7})) << "stops short";
}

// An eye 4 up and 10 behind a column of four unit cubes, each riding on the one below as the
// stack's cubes do, with a hole 3 ahead of them. The sightlines to the hole and the 4 units past
// it cross the column between heights 0.6 and 1.9: the lower two cubes.
std::string Column(const std::string& look = "opacity: 0.2, fadeTime: 0.2") {
  std::string yaml = R"(
objects:
  - name: Eye
    position: [0, 4, -10]
    components:
      - SeeThroughStack: {hole: Hole, )" + look + R"(}
  - name: Hole
    position: [0, 0, 3]
)";
  std::string indent = "  ";
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i);
    yaml += indent + "- name: Cube" + n + "\n" + indent + "  tag: Respawn\n" + indent + "  position: [0, " +
            (i == 0 ? "0.5" : "1") + ", 0]\n" + indent + "  components: [{RigidBody: {isKinematic: true}}]\n" +
            indent + "  children:\n" + indent +
            "    - {name: Mesh, components: [{Renderer: {mesh: box, color: [255, 190, 40, 200]}}]}\n";
    indent += "    ";
  }
  return yaml;
}

float Alpha(bdtest::SceneTestContext& s, int cube) {
  return s.Get<bd::Renderer>("Cube" + std::to_string(cube) + "/Mesh").material().color().a;
}

constexpr float kFull = 200 / 255.0f;

TEST(SeeThroughStackTest, TheCubesInTheSightlinesFadeOverTheFadeTimeAndComeBackWhenClear) {
  bdtest::SceneTestContext s(Column(), {.gameSystems = false});
  s.Frames(6);  // 0.1 s: half of the fade
  for (const int cube : {0, 1}) EXPECT_NEAR(Alpha(s, cube), kFull * 0.6f, 1e-4) << cube;
  s.Frames(12);
  for (const int cube : {0, 1}) EXPECT_NEAR(Alpha(s, cube), kFull * 0.2f, 1e-4) << cube << " rests at its opacity";
  for (const int cube : {2, 3}) EXPECT_EQ(Alpha(s, cube), kFull) << cube << " is above the sightlines";
  EXPECT_EQ(s.Get<bd::Renderer>("Cube1/Mesh").material().color().r, 1) << "only the alpha changes";

  // The hole moves off to the side: the column comes back as gradually as it faded.
  s.Object("Hole").SetPosition({8, 0, 3});
  s.Frames(6);
  for (const int cube : {0, 1}) EXPECT_NEAR(Alpha(s, cube), kFull * 0.6f, 1e-4) << cube;
  s.Frames(12);
  for (const int cube : {0, 1, 2, 3}) EXPECT_EQ(Alpha(s, cube), kFull) << cube;
}

TEST(SeeThroughStackTest, LooseCubesAndALeavingComponentGiveTheCubesBackTheirOwnLook) {
  bdtest::SceneTestContext s(Column("opacity: 0.1, fadeTime: 0"), {.gameSystems = false});
  s.Frames(1);
  ASSERT_NEAR(Alpha(s, 0), kFull * 0.1f, 1e-4) << "a fade time of 0 fades at once";
  ASSERT_NEAR(Alpha(s, 1), kFull * 0.1f, 1e-4);

  // Kicked or knocked off, a cube is drawn as it is, wherever it flies.
  s.Get<bd::RigidBody>("Cube0").isKinematic = false;
  s.Frames(1);
  EXPECT_EQ(Alpha(s, 0), kFull);
  EXPECT_NEAR(Alpha(s, 1), kFull * 0.1f, 1e-4);

  // Switched off, the window gives every cube its look back; switched on, it opens again.
  SeeThroughStack& window = s.Get<SeeThroughStack>("Eye");
  window.SetEnabled(false);
  EXPECT_EQ(Alpha(s, 1), kFull);
  s.Frames(1);
  EXPECT_EQ(Alpha(s, 1), kFull);
  window.SetEnabled(true);
  s.Frames(1);
  EXPECT_NEAR(Alpha(s, 1), kFull * 0.1f, 1e-4);

  // Cubes destroyed while faded (an obstacle took them) are simply forgotten.
  s.scene().Destroy(s.Object("Cube1"));
  s.Frames(2);
  EXPECT_FALSE(s.LoggedError());
}

}  // namespace
}  // namespace game
