#include "platform/render/PoseHistory.h"

#include <algorithm>

#include "platform/scene/SceneObject.h"

namespace bd {

PoseHistory::Pose PoseHistory::PoseOf(const SceneObject& object) {
  return {object.position(), object.rotation(), object.lossyScale()};
}

uint64_t PoseHistory::Key(const SceneObject& object) {
  return (uint64_t(object.id().index) << 32) | object.id().generation;
}

void PoseHistory::Record(const SceneObject& object) {
  Entry& e = entries_[Key(object)];
  const Pose now = PoseOf(object);
  // An entry not seen at the previous step starts over: it has nothing to glide from.
  e.hasPrevious = e.step != 0 && e.step + 1 == step_;
  e.previous = e.hasPrevious ? e.current : now;
  e.current = now;
  e.step = step_;
}

void PoseHistory::DropStale() {
  std::erase_if(entries_, [&](const auto& kv) { return kv.second.step != step_; });
}

namespace {

PoseHistory::Pose Blend(const PoseHistory::Pose& a, const PoseHistory::Pose& b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {Vec3::Lerp(a.position, b.position, t), Quat::Nlerp(a.rotation, b.rotation, t),
          Vec3::Lerp(a.scale, b.scale, t)};
}

}  // namespace

Mat4 PoseHistory::WorldMatrix(const SceneObject& object, float alpha) const {
  auto it = entries_.find(Key(object));
  if (it == entries_.end() || !it->second.hasPrevious) return object.LocalToWorld();
  const Entry& e = it->second;
  // Moved since the step (or never moved between the last two): drawn exactly where it is, which
  // keeps shear of rotated, scaled parents that a pose cannot hold.
  if (!(PoseOf(object) == e.current) || e.previous == e.current) return object.LocalToWorld();
  const Pose p = Blend(e.previous, e.current, alpha);
  return Mat4::Trs(p.position, p.rotation, p.scale);
}

PoseHistory::Pose PoseHistory::DrawPose(const SceneObject& object, float alpha) const {
  auto it = entries_.find(Key(object));
  const Pose now = PoseOf(object);
  if (it == entries_.end() || !it->second.hasPrevious || !(now == it->second.current)) return now;
  return Blend(it->second.previous, it->second.current, alpha);
}

}  // namespace bd
