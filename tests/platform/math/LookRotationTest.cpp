/*
 * Compares rotated axes rather than quaternion components, because q and -q stand for the same
 * rotation. One test rebuilds known rotations from their forward and up, and the other pins the
 * results for skewed, zero and parallel input.
 */
#include <gtest/gtest.h>

#include "platform/math/LookRotation.h"

namespace bd {
namespace {

void ExpectNear(Vec3 a, Vec3 b) { EXPECT_LT((a - b).Length(), 1e-5f) << a.x << " " << a.y << " " << a.z; }

TEST(LookRotationTest, RebuildsARotationFromItsForwardAndUp) {
  // Every branch of the matrix conversion: turned about each axis by more and less than 90.
  const Vec3 eulers[] = {{0, 0, 0},     {25, 0, 0},    {20, -17.7f, 0}, {20, -49, 0},  {0, 180, 0},
                         {170, 10, 5},  {-80, 200, 30}, {0, 0, 179},    {90, 0, 0},    {10, 95, -170}};
  for (const Vec3& e : eulers) {
    SCOPED_TRACE(testing::Message() << e.x << " " << e.y << " " << e.z);
    const Quat r = Quat::FromEuler(e);
    const Quat q = LookRotation(r * Vec3::Forward(), r * Vec3::Up());
    ExpectNear(q * Vec3::Forward(), r * Vec3::Forward());
    ExpectNear(q * Vec3::Up(), r * Vec3::Up());
    ExpectNear(q * Vec3::Right(), r * Vec3::Right());
  }
}

TEST(LookRotationTest, KeepsUpPerpendicularAndSurvivesDegenerateInput) {
  const Quat tilted = LookRotation({0, 0, 1}, {0, 1, 1});  // up is squared against forward
  // Taking the forward part (0, 0, 1) out of (0, 1, 1) leaves (0, 1, 0), so the tilt disappears.
  ExpectNear(tilted * Vec3::Up(), Vec3::Up());
  EXPECT_EQ(LookRotation({0, 0, 0}), Quat::Identity());
  const Quat straightUp = LookRotation({0, 1, 0}, {0, 1, 0});
  ExpectNear(straightUp * Vec3::Forward(), Vec3::Up());
  // With up parallel to forward the pair fixes no roll; for a level direction world up is then
  // kept.
  const Quat ahead = LookRotation({1, 0, 0}, {1, 0, 0});
  ExpectNear(ahead * Vec3::Forward(), Vec3::Right());
  ExpectNear(ahead * Vec3::Up(), Vec3::Up());
}

}  // namespace
}  // namespace bd
