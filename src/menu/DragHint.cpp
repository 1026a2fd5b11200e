/*
 * Swings an object sideways on a sine around its starting x, unless a stored preference hides it
 * at the start.
 */
#include "menu/DragHint.h"

#include <cmath>

#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/storage/Prefs.h"

namespace game {

const bd::ClassInfo& DragHint::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<DragHint>("DragHint")
                                        .Field("hand", &DragHint::hand)
                                        .Field("key", &DragHint::key)
                                        .Field("amplitude", &DragHint::amplitude)
                                        .Field("period", &DragHint::period)
                                        .Build();
  return info;
}

void DragHint::Started() {
  bd::SceneObject& moved = hand.Get() ? *hand.Get() : object();
  // Kept as the fixed centre: each frame sets x from it instead of adding to the last position, so
  // no drift builds up.
  baseX_ = moved.localPosition().x;
  if (engine().prefs().GetInt(key) != 0) moved.SetActive(false);
}

void DragHint::Frame() {
  clock_ += time().deltaTime();
  // Guards the division below against a zero or negative period.
  const float p = period > 0 ? period : 1.0f;
  bd::SceneObject& moved = hand.Get() ? *hand.Get() : object();
  // Only x is replaced. With the default values it peaks at +260 after 0.4 s and at -260 after 1.2
  // s.
  bd::Vec3 pos = moved.localPosition();
  // Eased there and back, like a finger dragging the runner from side to side.
  pos.x = baseX_ + amplitude * std::sin(clock_ * 2 * 3.14159265f / p);
  moved.SetLocalPosition(pos);
}

}  // namespace game
