#pragma once

#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Component.h"

namespace bd {

/// A UI bar showing `value` within [minValue, maxValue]. Code writes the value through
/// SetValue, which keeps it inside the range; drawing is the UI renderer's.
class Slider : public Component {
  BD_COMPONENT(Slider)

 public:
  /// A value the scene file gave outside the range is brought into it.
  void Created() override;

  /// Sets the value, clamped to [minValue, maxValue].
  void SetValue(float v);

  float minValue = 0;
  float maxValue = 1;
  float value = 0;
};

}  // namespace bd
