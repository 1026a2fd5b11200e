#pragma once

#include <cmath>

namespace bd {

/// Fraction of the remaining gap a follower closes in one step: 1 - (1 - sharpness)^(rate * dt),
/// clamped to 0..1. Independent of the step length: two half steps close the same gap as one.
/// A sharpness outside 0..1 is clamped first: above 1 the power of a negative base has no value,
/// and the follower would fly off to NaN instead of snapping to its target.
inline float SmoothingFactor(float sharpness, float rate, float dt) {
  const float s = sharpness < 0 ? 0 : (sharpness > 1 ? 1 : sharpness);
  const float f = 1.0f - std::pow(1.0f - s, rate * dt);
  return f < 0 ? 0 : (f > 1 ? 1 : f);
}

}  // namespace bd
