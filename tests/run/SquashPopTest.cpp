#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/scene/Scene.h"
#include "run/SquashPop.h"
#include "support/SceneTestContext.h"

namespace game {
namespace {

// The shipped level: every cube that joins the stack squashes it and the runner on it, and the
// squash is only drawn. Cubes picked up while it plays (a row of them, one a frame) keep their
// size and sit a quarter unit apart, exactly as without it, and the stack ends at rest.
TEST(SquashPopTest, APickupSquashesTheStackWithoutBendingIt) {
  bdtest::SceneTestContext s;
  s.LoadLevel();
  bd::Scene& scene = s.scene();
  s.Object("StarterCubes").SetActive(false);
  // The run has just begun: the first pickups come while the menu's large pose of the runner is
  // still settling back to its own size, and the model must end at that size all the same.
  s.Call("RunFlow", "SendEvent", std::string("go"));
  s.Frames(5);
  bd::SceneObject& stack = s.Object("Runner/StackPosition");
  bd::SceneObject& model = s.Object("Runner/Model");
  float widest = 1, flattest = 1;
  for (int i = 0; i < 12; ++i) {
    s.Call("StackFeeder", "SendEvent", std::string("feed"));
    s.Frames(1);
    widest = std::max(widest, stack.localScale().x);
    flattest = std::min(flattest, model.localScale().y);
  }
  EXPECT_GT(widest, 1.05f) << "the stack bulged";
  EXPECT_LE(widest, 1.1f) << "but stays within the runner's width";
  EXPECT_LT(flattest, 0.8f) << "the runner squashed";
  s.Frames(30);
  EXPECT_EQ(stack.localScale(), bd::Vec3::One()) << "back at rest";
  EXPECT_EQ(model.localScale(), bd::Vec3::One());
  EXPECT_LT(s.Get<SquashPop>("PickupFeel/StackSquash").playing, 0);

  std::vector<bd::SceneObject*> cubes = scene.FindAllWithTag("Respawn");
  ASSERT_EQ(cubes.size(), 12u);
  std::sort(cubes.begin(), cubes.end(), [](auto* a, auto* b) { return a->position().y < b->position().y; });
  for (size_t i = 0; i < cubes.size(); ++i) {
    SCOPED_TRACE(i);
    const bd::Vec3 scale = cubes[i]->lossyScale();
    EXPECT_NEAR(scale.x, 1, 1e-5);
    EXPECT_NEAR(scale.y, 1, 1e-5);
    EXPECT_NEAR(scale.z, 1, 1e-5);
    EXPECT_NEAR(cubes[i]->position().y - stack.position().y, 0.25f * float(i), 1e-4) << "evenly stacked";
  }
}

}  // namespace
}  // namespace game
