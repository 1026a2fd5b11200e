#pragma once

#include "platform/math/Rgba.h"
#include "platform/math/Vec2.h"
#include "platform/scene/ClassBuilder.h"

namespace bd {

/// A horizontal bar on the canvas that shows `value` within [minValue, maxValue], filled from
/// the left. The value always lies in the range: writes are clamped, and a range set the wrong
/// way round (min above max) counts from max to min. Display only; taps pass through it.
class Slider : public Component {
  BD_COMPONENT(Slider)

 public:
  void Created() override;

  /// Sets the value, clamped to the range.
  void SetValue(float v);
  /// Sets the range and clamps the value into it.
  void SetRange(float min, float max);
  /// 0 at minValue, 1 at maxValue.
  float normalizedValue() const;

  float minValue = 0;
  float maxValue = 1;
  float value = 0;
  Vec2 size{600, 40};  ///< canvas units
  Rgba backgroundColor = Rgba::FromBytes(0, 0, 0, 96);
  Rgba fillColor = Rgba::White();
};

}  // namespace bd
