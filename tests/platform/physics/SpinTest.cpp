// Free spinning bodies: one whose inertia differs about each axis keeps its gyroscopic torque
// (spun about its middle axis it tumbles), one whose inertia is even spins on unchanged.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/RigidBody.h"
#include "support/SceneTestContext.h"

namespace {

using bd::RigidBody;
using bd::Vec3;

TEST(SpinTest, AnUnevenBodyTumblesAboutItsMiddleAxisAnEvenOneSpinsOn) {
  bdtest::SceneTestContext g(R"(
objects:
  - {name: Plank, components: [{Collider: {size: [1, 2, 4]}}, {RigidBody: {useGravity: false, angularDrag: 0}}]}
  - {name: Ball, position: [10, 0, 0], components: [{Collider: {shape: sphere}}, {RigidBody: {useGravity: false, angularDrag: 0}}]}
)");
  const Vec3 spin{0.05f, 5, 0};
  g.Get<RigidBody>("Plank").SetAngularVelocity(spin);
  g.Get<RigidBody>("Ball").SetAngularVelocity(spin);
  // Without the gyroscopic torque the plank would keep its spin and its own up would stay up.
  float lowestUp = 1;
  for (int i = 0; i < 250; ++i) {
    g.Steps(1);
    lowestUp = std::min(lowestUp, g.Object("Plank").rotation().Rotate({0, 1, 0}).y);
  }
  EXPECT_LT(lowestUp, 0) << "spun about its middle axis, it turned over";
  const Vec3 ball = g.Get<RigidBody>("Ball").angularVelocity();
  EXPECT_NEAR(ball.x, spin.x, 1e-3f);
  EXPECT_NEAR(ball.y, spin.y, 1e-3f);
  EXPECT_NEAR(ball.z, spin.z, 1e-3f);
}

}  // namespace
