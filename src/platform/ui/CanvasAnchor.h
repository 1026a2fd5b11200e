#pragma once

#include <string>

#include "platform/math/Vec3.h"
#include "platform/scene/ClassBuilder.h"

namespace bd {

/// Keeps a canvas element near the screen's bottom (or top) edge on screens taller than the
/// 9:16 canvas, where the extra room lies beyond the reference area: the object moves toward
/// that edge by the extra room less `margin` canvas units, left free for a notch or a home bar.
/// On a 9:16 screen (or a wider one) it stays where the scene put it. Applied when it starts and
/// every frame, so a resized window follows; the object's children move with it.
class CanvasAnchor : public Component {
  BD_COMPONENT(CanvasAnchor)

 public:
  void Started() override;
  void Frame() override;

  /// How far the object moves now (canvas units, negative: down).
  float Offset() const;

  std::string edge = "bottom";  ///< bottom or top
  float margin = 90;            ///< canvas units

 private:
  Vec3 home_;
};

}  // namespace bd
