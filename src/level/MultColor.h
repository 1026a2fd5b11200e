#pragma once

#include "platform/math/Rgba.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/ComponentRef.h"
#include "platform/text/Label.h"

namespace game {

/// The multiplier label's tint, set by the colour scheme from the level's main colour.
class MultColor : public bd::Behaviour {
  BD_COMPONENT(MultColor)

 public:
  /// Tints the label on this object as the level label is tinted (opaque face and outline).
  void PaintMult(bd::Rgba stickcolor);

  bd::ComponentRef<bd::Label> MULTI;
};

}  // namespace game
