#pragma once

#include "platform/machine/ActionBuilder.h"

namespace game {

/// A state action: the obstacle whose trigger is `gameObject` (the collider the runner ran into)
/// breaks. It is taken out of the world at once, so nothing of it is ever seen passing through
/// the stack, and `debris` (a template, optional) bursts where it stood, painted the obstacle's
/// colour. Any obstacle breaks this way, whichever template it came from.
class BreakObstacle : public bd::MachineAction {
  BD_ACTION(BreakObstacle)

 public:
  void Enter() override;

  bd::OwnerOrObject gameObject = bd::OwnerOrObject::None();
  bd::TemplateName debris;
};

}  // namespace game
