#include "level/HidePerfScript.h"

#include "level/RandomPlat.h"
#include "platform/scene/Scene.h"
#include "progress/levelPlayer.h"

namespace game {

const bd::ClassInfo& HidePerfScript::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<HidePerfScript>("HidePerfScript")
                                        .Field("Stickman", &HidePerfScript::Stickman)
                                        .Field("StartosCaRace", &HidePerfScript::StartosCaRace)
                                        .Field("thelevel2", &HidePerfScript::thelevel2)
                                        .Build();
  return info;
}

void HidePerfScript::Started() {
  rend = &object().Get<bd::Renderer>();
  rend->SetEnabled(false);
  if (!Stickman) Stickman = scene().FindWithTag("Player");
  lp = Stickman->TryGet<RandomPlat>();
}

void HidePerfScript::PhysicsStep() {
  // The builder's copy is taken from the level counter at its start, so the counter itself is
  // the same number when the runner carries no builder (as in our level scene).
  thelevel2 = lp.Get() ? lp->thelevel3 : levelPlayer::thelevel;
  const float reveal = thelevel2 < kNearLevel ? kFarReveal : kNearReveal;
  if (Stickman->position().z >= object().position().z - reveal && StartosCaRace) {
    rend->SetEnabled(true);
    StartosCaRace = false;
  }
}

}  // namespace game
