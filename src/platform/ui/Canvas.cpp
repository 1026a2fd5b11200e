/*
 * Maps points between canvas units and screen pixels, flipping y because it grows upward on the
 * canvas and downward on the screen.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>

namespace bd {

// The floor keeps ToCanvas from dividing by zero when the screen has no width or height.
CanvasMap::CanvasMap(const Screen& screen)
    : scale_(std::max(std::min(float(screen.width) / kWidth, float(screen.height) / kHeight), 1e-6f)),
      centre_{float(screen.width) * 0.5f, float(screen.height) * 0.5f} {}

Vec2 CanvasMap::ToScreen(Vec2 canvas) const {
  return {centre_.x + canvas.x * scale_, centre_.y - canvas.y * scale_};
}

Vec2 CanvasMap::ToCanvas(Vec2 screen) const {
  return {(screen.x - centre_.x) / scale_, (centre_.y - screen.y) / scale_};
}

}  // namespace bd
