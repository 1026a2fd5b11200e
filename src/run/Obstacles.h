#pragma once

// What the runner can run into: every object tagged "Obstacle" is the trigger of one obstacle
// (the `Hit` child of a roller, a side block, a barrel, a saw or a post), whatever template or
// spawner placed it.

#include <vector>

#include "platform/math/Vec3.h"

namespace bd {
class Scene;
class SceneObject;
}  // namespace bd

namespace game {

inline constexpr const char* kObstacleTag = "Obstacle";

/// The world box of an obstacle's trigger (the corners of its collider, through the object's
/// world matrix).
struct ObstacleBox {
  bd::Vec3 lo;
  bd::Vec3 hi;

  /// The clear distance between two boxes along z (0 when they overlap along z), and along x.
  float GapZ(const ObstacleBox& o) const;
  float GapX(const ObstacleBox& o) const;
};

/// The box of the collider on `hit`; false when it has none.
bool ObstacleBoxOf(const bd::SceneObject& hit, ObstacleBox& box);

/// The obstacle a trigger belongs to: what is drawn. The trigger is the child of the drawn object
/// (`Hit` under the roller), unless it draws itself or stands alone.
bd::SceneObject& ObstacleOf(bd::SceneObject& hit);

/// Every trigger tagged "Obstacle" in the scene, hidden ones included (the cube rows hold their
/// pieces inactive until the runner comes near), leaving out those already being destroyed.
std::vector<bd::SceneObject*> AllObstacleTriggers(const bd::Scene& scene);

}  // namespace game
