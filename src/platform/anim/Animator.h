#pragma once

#include <string>
#include <string_view>

#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Component.h"

namespace bd {

struct AnimationClip;

/// Plays named states of a controller from the scene file's "animations" section on its own
/// object (scale pulses, fades, small moves). One state plays at a time; Play switches at once,
/// and playing the state that is already playing starts it again from its beginning. A clip that
/// does not loop holds its last keys when it ends. Clips advance with frame time, after the
/// game's own Frame() hooks, so they override what behaviours set on the same properties.
class Animator : public Component {
  BD_COMPONENT(Animator)

 public:
  /// Plays `entryState`, if set, each time the animator becomes live.
  void Enabled() override;
  void Frame() override;

  /// Starts `state` from its beginning and applies its first keys at once. An unknown state is
  /// logged ("Animator on Score: no state "x" in controller "ScorePulse"") and changes nothing.
  void Play(const std::string& state);
  /// Whether a state is playing and has not reached its end (a looping one never ends).
  bool IsPlaying() const;

  std::string controller;  ///< name of a controller in the scene's animations section
  std::string entryState;  ///< played when enabled; empty: idle until Play
  std::string state;       ///< the state playing (or last played)
  float stateTime = 0;     ///< seconds into `state`
  int playCount = 0;       ///< Play calls that started a state, for the driver and tests

 private:
  const AnimationClip* FindClip(std::string_view name) const;

  const AnimationClip* clip_ = nullptr;
};

}  // namespace bd
