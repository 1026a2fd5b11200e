#pragma once

#include <cmath>

namespace bd {

/// Fraction of the remaining gap a follower closes in one step: 1 - (1 - sharpness)^(rate * dt),
/// clamped to 0..1. Independent of the step length: two half steps close the same gap as one.
inline float SmoothingFactor(float sharpness, float rate, float dt) {
  const float f = 1.0f - std::pow(1.0f - sharpness, rate * dt);
  return f < 0 ? 0 : (f > 1 ? 1 : f);
}

}  // namespace bd
