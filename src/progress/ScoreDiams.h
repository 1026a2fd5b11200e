#pragma once

#include "platform/scene/ClassBuilder.h"
#include "platform/scene/ComponentRef.h"
#include "platform/text/Label.h"

namespace game {

/// The on-screen diamond counter: the scene adds to it during a run and commits it to the
/// balance with SaveDiams. It starts from the balance each time it is enabled. It saturates at
/// the int range instead of wrapping. The commit adds what the counter gained since it was set
/// to the balance stored at the commit, so diamonds stored meanwhile (by a purchase, another
/// run) are kept; with nothing stored meanwhile that is the counter itself.
class ScoreDiams : public bd::Behaviour {
  BD_COMPONENT(ScoreDiams)

 public:
  void Enabled() override;
  void Started() override;

  void ScoreDiamsouInc(int ScoreAdd);
  void ScoreDiamsouFin(int ScoreAdd);
  void ScoreDiamsouDec(int ScoreMinus);
  void ScoreDiamsouSame(int Same);
  void SaveDiams();

  bd::ComponentRef<bd::Label> ScoreDiamsou;
  int i = 0;

 private:
  void TakeBalance();
  void Show();
  // The stored balance when `i` was last set from it: i - taken_ is what the run earned.
  int taken_ = 0;
};

}  // namespace game
