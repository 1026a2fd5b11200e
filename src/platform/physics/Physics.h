#pragma once

#include <cstdint>
#include <limits>

#include "platform/math/Ray.h"
#include "platform/math/Vec3.h"

namespace bd {

class Collider;
class Engine;
class SceneObject;

/// What a ray cast hit.
struct RaycastHit {
  Vec3 point;
  Vec3 normal;
  float distance = 0;
  Collider* collider = nullptr;
  /// The object of the body the collider belongs to (the collider's own object).
  SceneObject* object = nullptr;
};

/// Layer masks: bit n selects layer n.
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
inline constexpr uint32_t LayerMask(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; }

/// Queries against the physics world of the engine's scene.
class Physics {
 public:
  /// The nearest collider (triggers included) on a layer in `mask` that the ray meets within
  /// `length`. Sees the scene as it is now: transforms moved since the last step count. False
  /// when nothing is hit or the engine has no physics.
  static bool Raycast(Engine& engine, const Ray& ray, float length, uint32_t mask, RaycastHit& hit);
  static bool Raycast(Engine& engine, const Ray& ray, float length = std::numeric_limits<float>::infinity(),
                      uint32_t mask = kAllLayers) {
    RaycastHit unused;
    return Raycast(engine, ray, length, mask, unused);
  }
};

}  // namespace bd
