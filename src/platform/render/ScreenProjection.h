#pragma once

#include <optional>

#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/physics/Physics.h"

namespace bd {

class Camera;

/// Screen pixels of a `width` x `height` screen, origin at the top-left corner, y down (as touches
/// report them). Both go through the camera's own View() and Projection(), so they agree with
/// what is drawn.

/// The ray from the camera's near plane through the screen point.
Ray ScreenPointToRay(const Camera& camera, Vec2 screen, int width, int height);
/// Where a world point appears on the screen; nothing when it is behind the camera.
std::optional<Vec2> WorldToScreenPoint(const Camera& camera, Vec3 world, int width, int height);

}  // namespace bd
