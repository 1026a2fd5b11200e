#include "run/trigger.h"

#include "platform/physics/Collider.h"
#include "platform/scene/SceneObject.h"

namespace game {

const bd::ClassInfo& trigger::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<trigger>("trigger").Field("Endscrn", &trigger::Endscrn).Build();
  return info;
}

void trigger::TriggerEntered(bd::Collider& other) {
  // The collider's own object, not its body's: a child collider of the runner would not count.
  if (other.object().CompareTag("Player")) Endscrn->SetActive(true);
}

}  // namespace game
