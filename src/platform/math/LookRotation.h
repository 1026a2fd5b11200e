#pragma once

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace bd {

/// The rotation that turns +z to `forward` and +y as close to `up` as it can while staying
/// perpendicular to `forward`. A zero `forward` gives the identity; an `up` parallel to
/// `forward` falls back to world up (or world forward when looking straight up or down).
Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());

}  // namespace bd
