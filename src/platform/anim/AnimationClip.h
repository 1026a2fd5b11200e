#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Vec3.h"

namespace bd {

struct SceneDesc;
class SceneObject;

/// What one track of a clip drives on the animated object.
enum class AnimatedProperty {
  Scale,     ///< local scale
  Position,  ///< local position
  Rotation,  ///< local rotation, as Euler degrees
  Alpha,     ///< the alpha of the object's Label colour (x of the key value)
};

/// One key: a time in seconds from the start of the clip and the value there. Alpha keys use x.
struct AnimationKey {
  float time = 0;
  Vec3 value;
};

/// Keys of one property, in strictly increasing time. Between keys the value is interpolated
/// linearly; before the first and after the last it holds.
struct AnimationTrack {
  AnimatedProperty property = AnimatedProperty::Scale;
  std::vector<AnimationKey> keys;

  Vec3 Sample(float t) const;
};

/// A named state of a controller: a few tracks played together.
struct AnimationClip {
  std::vector<AnimationTrack> tracks;
  bool loop = false;

  /// The time of the last key of any track.
  float Length() const;
  /// Writes every track's value at `t` to `target`.
  void Apply(SceneObject& target, float t) const;
};

/// The states one Animator can play, by name.
struct AnimationController {
  std::map<std::string, AnimationClip, std::less<>> states;
};

/// Every controller of a scene file (its "animations" section).
struct AnimationLibrary {
  static constexpr const char* kSection = "animations";

  std::map<std::string, AnimationController, std::less<>> controllers;

  /// The library stored in the scene description, or nullptr when the file has none.
  static const AnimationLibrary* Of(const SceneDesc& desc);
  const AnimationController* Find(std::string_view controller) const;
};

}  // namespace bd
