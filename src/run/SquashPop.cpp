#include "run/SquashPop.h"

#include <cmath>
#include <numbers>

#include "platform/core/Time.h"
#include "platform/scene/SceneObject.h"

namespace game {

const bd::ClassInfo& SquashPop::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<SquashPop>("SquashPop")
                                        .Field("target", &SquashPop::target)
                                        .Field("widen", &SquashPop::widen)
                                        .Field("flatten", &SquashPop::flatten)
                                        .Field("time", &SquashPop::time)
                                        .ReadOnly("playing", &SquashPop::playing)
                                        .Op("Pop", &SquashPop::Pop)
                                        .Build();
  return info;
}

void SquashPop::Created() {
  if (target.WasSet() && !target.Get()) return;  // reported where the squash is played
  rest_ = Target().localScale();
}

void SquashPop::Pop() {
  if (playing < 0) {
    playing = 0;
  } else if (playing > time / 2) {
    // A pickup while the squash springs back squashes again from where it is, without a jump;
    // one while it is still squashing lets it go on.
    playing = time - playing;
  }
}

void SquashPop::PhysicsStep() {
  if (playing >= 0) Target().SetLocalScale(rest_);
}

void SquashPop::Frame() {
  if (playing < 0) return;
  playing += bd::Component::time().deltaTime();
  if (playing >= time || time <= 0) {
    playing = -1;
    Target().SetLocalScale(rest_);
    return;
  }
  const float k = float(std::sin(std::numbers::pi * playing / time));
  Target().SetLocalScale({rest_.x * (1 + widen * k), rest_.y * (1 - flatten * k), rest_.z * (1 + widen * k)});
}

}  // namespace game
