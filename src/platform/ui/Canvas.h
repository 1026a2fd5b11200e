#pragma once

#include "platform/core/Screen.h"
#include "platform/math/Vec2.h"

namespace bd {

/// The portrait UI canvas: 1080 x 1920 reference units, origin at the centre, x right, y up.
/// It is scaled uniformly to fit the screen and centred on it, so the whole reference area is
/// always visible; on a screen wider (or taller) than 9:16 the extra room lies beyond the
/// reference edges. Screen UI (labels, images, buttons, sliders) is placed at its object's world
/// x and y in these units.
class CanvasMap {
 public:
  static constexpr float kWidth = 1080;
  static constexpr float kHeight = 1920;

  explicit CanvasMap(const Screen& screen);

  /// Screen pixels per canvas unit.
  float scale() const { return scale_; }
  Vec2 ToScreen(Vec2 canvas) const;
  Vec2 ToCanvas(Vec2 screen) const;
  /// Half the screen's extent in canvas units (540 x 960 on a 9:16 screen).
  Vec2 halfExtent() const { return {centre_.x / scale_, centre_.y / scale_}; }

 private:
  float scale_;
  Vec2 centre_;
};

}  // namespace bd
