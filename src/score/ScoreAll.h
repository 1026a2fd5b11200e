#pragma once

#include "platform/anim/Animator.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/ComponentRef.h"
#include "platform/text/Label.h"

namespace game {

/// The level's running score, on the running-score label. The scene's flow adds points, rewrites
/// the label, plays its pulse and reports the total with the completion event; nothing here runs
/// per frame. The total starts at 0 with every scene load and is never saved.
class ScoreAll : public bd::Behaviour {
  BD_COMPONENT(ScoreAll)

 public:
  void Created() override;

  /// Adds points (may be negative) and shows the total; a negative total becomes 0 and the
  /// label then reads 0.
  void ScoreInc(int ScoreAdd);
  /// Writes the number on the label only: the total is unchanged.
  void ScoreZero(int ScoreZero2);
  /// Reports the total (not the argument) to the status hub as the level's completion score.
  void ScoreMult(int ScoreMul);
  /// Plays the label's "scoreAnime" state.
  void animeAZAZ();

  bd::ObjectRef ScoreFinus;  ///< the end-screen score label's object; must be set
  int i = 0;

  bd::ComponentRef<bd::Label> ScoreOverAll;
  bd::ComponentRef<bd::Label> ScoreOverAllFinus;
  bd::ComponentRef<bd::Animator> anim;
};

}  // namespace game
