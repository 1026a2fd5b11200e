/*
 * Plays one clip at a time on the animator's own object. Play looks the name up in the scene
 * description's library, keeps a pointer to the clip there and applies its start; Frame then
 * advances stateTime and applies the clip again until IsPlaying turns false.
 */
#include "platform/anim/Animator.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/anim/AnimationClip.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/scene/Scene.h"

namespace bd {

namespace {
// After every behaviour's Frame(), so a clip has the last word on the properties it drives.
constexpr int kAnimationOrder = 1000;
}  // namespace

const ClassInfo& Animator::Info() {
  static const ClassInfo info = ClassBuilder<Animator>("Animator", kAnimationOrder)
                                    .Field("controller", &Animator::controller)
                                    .Field("entryState", &Animator::entryState)
                                    .Field("state", &Animator::state)
                                    .Field("stateTime", &Animator::stateTime)
                                    .Field("playCount", &Animator::playCount)
                                    .Op("Play", &Animator::Play)
                                    .Build();
  return info;
}

void Animator::Enabled() {
  if (!entryState.empty()) Play(entryState);
}

void Animator::Frame() {
  // Tested before time advances, so the frame that passes the end of a clip still runs and writes
  // its last keys.
  if (!IsPlaying()) return;
  stateTime += time().frameTime();
  const float length = clip_->Length();
  // Wrapping keeps the overshoot: length 0.5 and stateTime 0.6 continue at 0.1. The length test
  // keeps fmod from dividing by zero.
  if (clip_->loop && length > 0 && stateTime >= length) stateTime = std::fmod(stateTime, length);
  clip_->Apply(object(), stateTime);
}

void Animator::Play(const std::string& name) {
  const AnimationClip* clip = FindClip(name);
  if (!clip) {
    Log::Write(fmt::format("Animator on {}: no state \"{}\" in controller \"{}\"", object().Path(), name,
                           controller));
    return;
  }
  // Nothing is changed before this point, so a failed lookup leaves the current clip running.
  clip_ = clip;
  state = name;
  stateTime = 0;
  ++playCount;
  clip_->Apply(object(), 0);
}

bool Animator::IsPlaying() const { return clip_ && (clip_->loop || stateTime < clip_->Length()); }

const AnimationClip* Animator::FindClip(std::string_view name) const {
  const AnimationLibrary* library = AnimationLibrary::Of(scene().desc());
  const AnimationController* c = library ? library->Find(controller) : nullptr;
  if (!c) return nullptr;
  const auto it = c->states.find(name);
  return it == c->states.end() ? nullptr : &it->second;
}

}  // namespace bd
