/*
 * Converts between screen pixels and world space with the camera's own matrices, undoing
 * projection and view in one direction and applying them in the other.
 */
#include "platform/render/ScreenProjection.h"

#include "platform/render/Camera.h"

namespace bd {

Ray ScreenPointToRay(const Camera& camera, Vec2 screen, int width, int height) {
  const float aspect = float(width) / float(height);
  const Mat4 proj = camera.Projection(aspect);
  // On a screen 800 wide, x = 600 gives 2 * 600 / 800 - 1 = 0.5.
  const float ndcX = 2 * screen.x / float(width) - 1;
  const float ndcY = 1 - 2 * screen.y / float(height);
  // View space looks down -z; a point of the view ray at depth 1.
  const Vec3 viewDir{ndcX / proj.m[0][0], ndcY / proj.m[1][1], -1};
  const Mat4 toWorld = camera.View().AffineInverse();
  // The direction is still unnormalized here: its depth of 1 makes this product land on the near
  // plane.
  const Vec3 origin = toWorld.TransformPoint(viewDir * camera.nearClip);
  return {origin, toWorld.TransformVector(viewDir).Normalized()};
}

std::optional<Vec2> WorldToScreenPoint(const Camera& camera, Vec3 world, int width, int height) {
  const Vec3 view = camera.View().TransformPoint(world);
  if (view.z >= 0) return std::nullopt;  // at or behind the eye
  const Mat4 proj = camera.Projection(float(width) / float(height));
  const float ndcX = proj.m[0][0] * view.x / -view.z;
  const float ndcY = proj.m[1][1] * view.y / -view.z;
  return Vec2{(ndcX + 1) * 0.5f * float(width), (1 - ndcY) * 0.5f * float(height)};
}

}  // namespace bd
