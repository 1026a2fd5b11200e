#pragma once

#include <string>
#include <vector>

#include "platform/scene/ClassBuilder.h"
#include "platform/scene/ObjectRef.h"

namespace game {

class LevelTheme;

/// The theme step: once the builders have started (the colour scheme fixes the sky while the
/// track builder starts), it gives the level the look its plan chose: sky and fog, the track's
/// slabs ("trackslab"), curbs ("trackrail") and far scenery ("scenery"), and the theme's side
/// decorations along both sides of the track. Sits with the LevelPlan it reads.
class LevelDress : public bd::Behaviour {
  BD_COMPONENT(LevelDress)

 public:
  void Started() override;

  /// After everything at the default order (0), the builders and the colour scheme among them.
  static constexpr int kOrder = 100;

  /// Decorations lie every `decorSpacing` units from `decorFrom` to `decorTo`, alternating sides,
  /// `decorX` out from the centre line.
  float decorFrom = 20;
  float decorTo = 390;
  float decorSpacing = 18;
  float decorX = 6.5f;

  /// Applies `theme` to the scene as the step does at start (the driver and tests use it too).
  void Apply(const LevelTheme& theme);
};

}  // namespace game
