#pragma once

#include <string>

#include "platform/math/Rgba.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/ObjectRef.h"

namespace game {

/// How a settings switch looks, so ON and OFF read at a glance and not only in its text: the
/// button on its object is `onColor` or `offColor` (darker while pressed), its `track` image
/// `trackOn` or `trackOff`, the `knob` sits `knobTravel` canvas units right of the track's
/// centre when on and as far left when off, and `offMark` (a cross on the knob) shows only when
/// off. The state is the player's choice stored under `key` ("Sound", "Music", "Haptics", "ShareUsageData"; absent:
/// on), read every frame, so whatever toggles it (the button, a reload) shows at once.
class SwitchLook : public bd::Behaviour {
  BD_COMPONENT(SwitchLook)

 public:
  void Started() override;
  void Frame() override;

  /// Whether the setting is on now.
  bool on();

  std::string key;
  bd::ObjectRef track, knob, offMark;
  float knobTravel = 34;
  bd::Rgba onColor = bd::Rgba::FromBytes(40, 170, 90, 255);
  bd::Rgba offColor = bd::Rgba::FromBytes(84, 88, 104, 255);
  bd::Rgba trackOn = bd::Rgba::FromBytes(120, 240, 150, 255);
  bd::Rgba trackOff = bd::Rgba::FromBytes(40, 42, 52, 255);
};

}  // namespace game
