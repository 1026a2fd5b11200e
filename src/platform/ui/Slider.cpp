#include "platform/ui/Slider.h"

#include <algorithm>

namespace bd {

const ClassInfo& Slider::Info() {
  static const ClassInfo info = ClassBuilder<Slider>("Slider")
                                    .Field("minValue", &Slider::minValue)
                                    .Field("maxValue", &Slider::maxValue)
                                    .Field("value", &Slider::value)
                                    .Build();
  return info;
}

void Slider::Created() { SetValue(value); }

void Slider::SetValue(float v) {
  // A reversed range (max below min) pins the value to minValue rather than asserting.
  value = std::max(minValue, std::min(v, maxValue));
}

}  // namespace bd
