#include "platform/anim/AnimationClip.h"

#include <algorithm>

#include "platform/math/Quat.h"
#include "platform/scene/ObjectDesc.h"
#include "platform/scene/SceneObject.h"
#include "platform/text/Label.h"

namespace bd {

Vec3 AnimationTrack::Sample(float t) const {
  if (keys.empty()) return {};
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // First key after t; the one before it exists because t is past the first key.
  const auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                     [](float time, const AnimationKey& k) { return time < k.time; });
  const auto prev = next - 1;
  const float span = next->time - prev->time;
  return Vec3::Lerp(prev->value, next->value, (t - prev->time) / span);
}

float AnimationClip::Length() const {
  float length = 0;
  for (const AnimationTrack& track : tracks) {
    if (!track.keys.empty()) length = std::max(length, track.keys.back().time);
  }
  return length;
}

void AnimationClip::Apply(SceneObject& target, float t) const {
  for (const AnimationTrack& track : tracks) {
    const Vec3 v = track.Sample(t);
    switch (track.property) {
      case AnimatedProperty::Scale:
        target.SetLocalScale(v);
        break;
      case AnimatedProperty::Position:
        target.SetLocalPosition(v);
        break;
      case AnimatedProperty::Rotation:
        target.SetLocalRotation(Quat::FromEuler(v));
        break;
      case AnimatedProperty::Alpha:
        // An object without a label has nothing to fade; the loader cannot know which objects
        // will carry the clip, so this is not an error.
        if (Label* label = target.TryGet<Label>()) label->color.a = v.x;
        break;
    }
  }
}

const AnimationLibrary* AnimationLibrary::Of(const SceneDesc& desc) {
  const auto it = desc.extensions.find(kSection);
  return it == desc.extensions.end() ? nullptr : static_cast<const AnimationLibrary*>(it->second.get());
}

const AnimationController* AnimationLibrary::Find(std::string_view controller) const {
  const auto it = controllers.find(controller);
  return it == controllers.end() ? nullptr : &it->second;
}

}  // namespace bd
