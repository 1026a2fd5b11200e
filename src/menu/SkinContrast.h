#pragma once

#include <vector>

#include "platform/math/Rgba.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/ObjectRef.h"

namespace game {

/// Keeps a skin's coloured parts apart from the body they sit on. The body takes the level's
/// colour (and the gates' colours during the run), which may be the very colour of the skin: a
/// red cap on a red runner is no cap at all. Every frame the body's colour (`against`, the
/// object whose renderer paints it) is compared with `colors`, the skin's own colour first and
/// then the ones it may take instead; the first at least `minDistance` away from the body (a
/// weighted RGB distance, 0..~765) is used, or the farthest when none is. Part i of `parts` is
/// painted that colour times `shades[i]` (1 when missing), so a brim stays darker than its cap.
class SkinContrast : public bd::Behaviour {
  BD_COMPONENT(SkinContrast)

 public:
  void Started() override;
  void Frame() override;

  /// The colour of `colors` that reads against `body`.
  bd::Rgba Pick(bd::Rgba body) const;
  /// How far apart two colours look: RGB distance weighted by the eye's sensitivity to each
  /// channel (on the 0..255 scale; about 765 between black and white).
  static float Distance(bd::Rgba a, bd::Rgba b);

  bd::ObjectRef against;
  std::vector<bd::ObjectRef> parts;
  std::vector<float> shades;
  std::vector<bd::Rgba> colors;
  float minDistance = 150;

 private:
  bool painted_ = false;
  bd::Rgba lastBody_;
};

}  // namespace game
