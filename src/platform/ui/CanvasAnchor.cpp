/*
 * Shifts an object toward the chosen canvas edge. Started records the home position once, and
 * Frame places the object afresh from that home plus the current offset, so shifts never add up
 * from frame to frame.
 */
#include "platform/ui/CanvasAnchor.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"

namespace bd {

const ClassInfo& CanvasAnchor::Info() {
  static const ClassInfo info = ClassBuilder<CanvasAnchor>("CanvasAnchor")
                                    .Field("edge", &CanvasAnchor::edge)
                                    .Field("margin", &CanvasAnchor::margin)
                                    .Build();
  return info;
}

void CanvasAnchor::Started() {
  if (edge != "bottom" && edge != "top") {
    Log::Write("CanvasAnchor on " + object().Path() + ": no edge \"" + edge + "\" (bottom or top); kept at bottom");
    edge = "bottom";
  }
  home_ = object().localPosition();
  Frame();
}

float CanvasAnchor::Offset() const {
  // On a 1080 x 2400 screen this is 1200 - 960 = 240, so a margin of 90 leaves a move of 150
  // units.
  const float extra = CanvasMap(engine().screen()).halfExtent().y - CanvasMap::kHeight * 0.5f;
  const float move = std::max(0.0f, extra - std::max(margin, 0.0f));
  return edge == "top" ? move : -move;
}

void CanvasAnchor::Frame() { object().SetLocalPosition({home_.x, home_.y + Offset(), home_.z}); }

}  // namespace bd
