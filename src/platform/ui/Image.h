#pragma once

#include <string>

#include "platform/math/Rgba.h"
#include "platform/math/Vec2.h"
#include "platform/scene/ClassBuilder.h"

namespace bd {

/// A flat rectangle on the canvas (a panel or a plain image), centred on its object's world x, y
/// in canvas units. Its size grows with the object's scale. Drawn in scene order, so later
/// objects cover earlier ones; unless `blocksTaps` is off it also stops taps reaching buttons
/// drawn before it (images inside a button are part of it and never block it). `shape` draws it
/// as one of the canvas shapes (platform/ui/UiShape.h): a panel, an icon, a frame.
class Image : public Component {
  BD_COMPONENT(Image)

 public:
  void Created() override;

  Vec2 size{100, 100};  ///< canvas units
  Rgba color = Rgba::White();
  bool blocksTaps = true;
  std::string shape = "rect";
};

}  // namespace bd
