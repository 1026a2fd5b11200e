#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace bd {

const ClassInfo& Slider::Info() {
  static const ClassInfo info = ClassBuilder<Slider>("Slider")
                                    .Field("minValue", &Slider::minValue)
                                    .Field("maxValue", &Slider::maxValue)
                                    .Field("value", &Slider::value)
                                    .Field("size", &Slider::size)
                                    .Field("backgroundColor", &Slider::backgroundColor)
                                    .Field("fillColor", &Slider::fillColor)
                                    .Op("SetValue", &Slider::SetValue)
                                    .Build();
  return info;
}

// The scene sets the fields directly; the value is brought into the range once they are in.
void Slider::Created() { SetValue(value); }

void Slider::SetValue(float v) {
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  // A NaN would stick in the bar forever; it reads as the bottom of the range.
  value = std::isnan(v) ? lo : std::clamp(v, lo, hi);
}

void Slider::SetRange(float min, float max) {
  minValue = min;
  maxValue = max;
  SetValue(value);
}

float Slider::normalizedValue() const {
  const float span = maxValue - minValue;
  return span == 0 ? 0.0f : (value - minValue) / span;
}

}  // namespace bd
