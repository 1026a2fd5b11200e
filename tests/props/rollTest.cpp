/*
 * Checks the sideways force that keeps a rolling object between the edges, by reading the force
 * still queued on its body after a few frames.
 */
#include "props/roll.h"


#include <gtest/gtest.h>

#include <string>

#include "support/SceneTestContext.h"

namespace game {
namespace {

// Without a physics world the queued force is never taken, so it shows what the frames added.
TEST(rollTest, PushesBackFromBeyondTheEdgesEveryFrameAndThePushesAddUp) {
  // The edge itself is free: 2.8 gets nothing while 2.81 is pushed back. At x = 3, three frames
  // leave 3 * -40 = -120 pending.
  const struct {
    float x;
    float perFrame;
  } cases[] = {{3, -40}, {2.81f, -40}, {2.8f, 0}, {0, 0}, {-2.8f, 0}, {-3, 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    bdtest::SceneTestContext s(R"(
objects:
  - name: Barrel
    position: [)" + std::to_string(c.x) +
                             R"(, 0.5, 30]
    components: [{RigidBody: }, {roll: {speed: 2}}]
)");
    s.Frames(3);
    EXPECT_FLOAT_EQ(s.Get<bd::RigidBody>("Barrel").pending().force.x, 3 * c.perFrame);
    EXPECT_EQ(s.Get<bd::RigidBody>("Barrel").pending().force.y, 0);
  }
}

TEST(rollTest, WithoutABodyItFails) {
  bdtest::SceneTestContext s(R"(
objects:
  - name: Barrel
    position: [3, 0, 0]
    components: [{roll: }]
)");
  // The barrel stands at x = 3, past the edge, so a push is due in this frame.
  s.Frames(1);
  EXPECT_TRUE(s.log.ContainsPrefix("error in roll.Frame: missing reference RigidBody"));
}

}  // namespace
}  // namespace game

