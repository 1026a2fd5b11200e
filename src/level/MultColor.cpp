/*
 * Looks the label up on every call, so painting needs no earlier start step, and leaves the tint
 * rule itself to levelPlayer::TintLabel.
 */
#include "level/MultColor.h"

#include "progress/levelPlayer.h"

namespace game {

const bd::ClassInfo& MultColor::Info() {
  static const bd::ClassInfo info =
      bd::ClassBuilder<MultColor>("MultColor").Op("PaintMult", &MultColor::PaintMult).Build();
  return info;
}

void MultColor::PaintMult(bd::Rgba stickcolor) {
  MULTI = &object().Get<bd::Label>();
  levelPlayer::TintLabel(*MULTI, stickcolor);
}

}  // namespace game
