#pragma once

#include "platform/scene/ClassBuilder.h"
#include "platform/scene/ObjectRef.h"

namespace game {

/// The finish volume: shows the end screen when the runner enters it.
class trigger : public bd::Behaviour {
  BD_COMPONENT(trigger)

 public:
  void TriggerEntered(bd::Collider& other) override;

  bd::ObjectRef Endscrn;
};

}  // namespace game
