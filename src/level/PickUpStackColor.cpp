/*
 * Writes pickUpColor into the renderer's material once, when the object starts. The field must
 * hold its colour by then, as a later change to it repaints nothing here.
 */
#include "level/PickUpStackColor.h"

#include "platform/render/Renderer.h"
#include "platform/scene/SceneObject.h"

namespace game {

const bd::ClassInfo& PickUpStackColor::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<PickUpStackColor>("PickUpStackColor")
                                        .Field("value", &PickUpStackColor::value)
                                        .Field("pickUpColor", &PickUpStackColor::pickUpColor)
                                        .Build();
  return info;
}

void PickUpStackColor::Started() { object().Get<bd::Renderer>().material().SetColor("_Color", pickUpColor); }

}  // namespace game
