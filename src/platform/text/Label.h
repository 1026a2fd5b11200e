#pragma once

#include <string>

#include "platform/math/Rgba.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Component.h"

namespace bd {

/// Text on the screen (canvas units of the 1080 x 1920 portrait canvas) or in the world. The
/// face and outline colours are 8-bit, as the text shader takes them; `color` tints the whole
/// label (its alpha fades it).
class Label : public Component {
  BD_COMPONENT(Label)

 public:
  std::string text;
  Rgba color = Rgba::White();
  Rgba8 faceColor{255, 255, 255, 255};
  Rgba8 outlineColor{0, 0, 0, 255};
  float size = 72;  ///< glyph height in canvas units (world units / 100 for world labels)
  std::string align = "center";  ///< left, center or right
  bool world = false;  ///< drawn in the 3D world at the object's transform, not on the canvas
};

}  // namespace bd
