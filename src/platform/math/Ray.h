#pragma once

#include "platform/math/Vec3.h"

namespace bd {

/// A half-line in world units; `direction` has unit length.
struct Ray {
  Vec3 origin;
  Vec3 direction;

  Vec3 At(float distance) const { return origin + direction * distance; }
};

}  // namespace bd
