/*
 * Finds the obstacle triggers of a scene, measures them in world space and maps each to the object
 * it stands for. The spacing pass chains all three steps, while breaking an obstacle needs only
 * the mapping. Nothing is cached, so each call reads the scene as it is then.
 */
#include "run/Obstacles.h"

#include <algorithm>

#include "platform/physics/Collider.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"

namespace game {

// At most one difference is positive: z spans 0 to 2 and 5 to 6 give max(0, 3, -6) = 3, in either
// order.
float ObstacleBox::GapZ(const ObstacleBox& o) const { return std::max({0.0f, o.lo.z - hi.z, lo.z - o.hi.z}); }
float ObstacleBox::GapX(const ObstacleBox& o) const { return std::max({0.0f, o.lo.x - hi.x, lo.x - o.hi.x}); }

bool ObstacleBoxOf(const bd::SceneObject& hit, ObstacleBox& box) {
  const auto* c = hit.TryGet<bd::Collider>();
  if (!c) return false;
  bd::Vec3 half = c->size * 0.5f;
  if (c->shape == "sphere") half = {c->radius, c->radius, c->radius};
  // The height includes the round ends, so half of it never counts as less than the radius.
  if (c->shape == "capsule") half = {c->radius, std::max(c->radius, c->height / 2), c->radius};
  const bd::Mat4& world = hit.LocalToWorld();
  // The bits of i pick the signs: 5 is +x, -y, +z. Under rotation any corner can be the outermost.
  for (int i = 0; i < 8; ++i) {
    const bd::Vec3 corner = c->center + bd::Vec3{i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y,
                                                 i & 4 ? half.z : -half.z};
    const bd::Vec3 p = world.TransformPoint(corner);
    if (i == 0) {
      box.lo = box.hi = p;
    } else {
      box.lo = {std::min(box.lo.x, p.x), std::min(box.lo.y, p.y), std::min(box.lo.z, p.z)};
      box.hi = {std::max(box.hi.x, p.x), std::max(box.hi.y, p.y), std::max(box.hi.z, p.z)};
    }
  }
  return true;
}

bd::SceneObject& ObstacleOf(bd::SceneObject& hit) {
  if (!hit.parent() || hit.TryGet<bd::Renderer>()) return hit;
  return *hit.parent();
}

std::vector<bd::SceneObject*> AllObstacleTriggers(const bd::Scene& scene) {
  std::vector<bd::SceneObject*> found;
  // Filled in reverse because the walk takes from the back.
  std::vector<bd::SceneObject*> open(scene.roots().rbegin(), scene.roots().rend());
  while (!open.empty()) {  // depth first, in scene order
    bd::SceneObject* o = open.back();
    open.pop_back();
    if (o->destroyPending()) continue;
    if (o->CompareTag(kObstacleTag)) found.push_back(o);
    open.insert(open.end(), o->children().rbegin(), o->children().rend());
  }
  return found;
}

}  // namespace game
