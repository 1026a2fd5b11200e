#pragma once

#include <cstdint>
#include <unordered_map>

#include "platform/math/Mat4.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace bd {

class Scene;
class SceneObject;

/// Smooths drawing between physics steps. After every step it records the world pose of each
/// drawn object; a frame then draws an object between its poses after the last two steps, by how
/// far the clock has run into the next step. So objects that physics (or PhysicsStep()) moves glide
/// at any frame rate instead of jumping at 50 Hz, drawn at most one step behind. An object whose
/// pose changed since the last step (moved in Frame(), or placed anew) is drawn where it is now.
class PoseHistory {
 public:
  struct Pose {
    Vec3 position;
    Quat rotation;
    Vec3 scale = Vec3::One();
    bool operator==(const Pose&) const = default;
  };

  /// Records the poses of every object `isDrawn` accepts, after a physics step.
  template <typename F>
  void AfterStep(const Scene& scene, F&& isDrawn);
  /// The world matrix to draw `object` with, `alpha` (0..1) of the way into the next step.
  Mat4 WorldMatrix(const SceneObject& object, float alpha) const;
  /// The same as a pose (for cameras, whose view ignores scale).
  Pose DrawPose(const SceneObject& object, float alpha) const;
  void Clear() { entries_.clear(); }

  static Pose PoseOf(const SceneObject& object);

 private:
  struct Entry {
    Pose previous, current;
    bool hasPrevious = false;
    uint64_t step = 0;
  };
  void Record(const SceneObject& object);
  void DropStale();
  static uint64_t Key(const SceneObject& object);

  std::unordered_map<uint64_t, Entry> entries_;
  uint64_t step_ = 0;
};

}  // namespace bd

#include "platform/scene/DrawOrder.h"

namespace bd {

template <typename F>
void PoseHistory::AfterStep(const Scene& scene, F&& isDrawn) {
  ++step_;
  ForEachInDrawOrder(scene, [&](SceneObject& o) {
    if (isDrawn(o)) Record(o);
  });
  DropStale();
}

}  // namespace bd
