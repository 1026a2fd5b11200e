#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/Screen.h"

namespace bd {

struct DrawList;

/// Pixels read back from the screen: RGBA, row by row from the top.
struct Pixels {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  /// The pixel at x, y (origin top-left) as {r, g, b, a}.
  const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

/// The narrow interface a drawing backend implements: it is handed a finished DrawList (worked out
/// by the platform's RenderSystem, which also keeps the poses between physics steps) and knows
/// nothing of the scene. A device keeps only what it reuses between frames (buffers, textures,
/// its text atlas).
class RenderDevice {
 public:
  virtual ~RenderDevice() = default;

  /// The surface's size in pixels as it is now (a window may have been resized).
  virtual Screen size() const = 0;
  /// Draws the list into the back buffer, in the list's order.
  virtual void Draw(const DrawList& list) = 0;
  /// What the last Draw() drew, read back; opaque (alpha 255 everywhere).
  virtual Pixels Capture() = 0;
};

}  // namespace bd
