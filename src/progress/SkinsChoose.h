#pragma once

#include "platform/scene/ClassBuilder.h"

namespace game {

/// Puts the chosen skin on the runner when the level scene starts, and passes a new choice to
/// the hub (the runner follows it at the next start).
class SkinsChoose : public bd::Behaviour {
  BD_COMPONENT(SkinsChoose)

 public:
  void Started() override;

  void SaveSkins(int choose);

  int skins = 1;
  // The runner's nine models, one per skin, all inactive in the scene.
  bd::ObjectRef BTP, VOL, FLIC, OLE, SUIT, PRISON, BOX, FLOX, SURPRISE;
};

}  // namespace game
