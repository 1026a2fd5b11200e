#include "score/ScoreAll.h"

#include <limits>
#include <string>

#include "progress/GameStatus.h"

namespace game {

const bd::ClassInfo& ScoreAll::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<ScoreAll>("ScoreAll")
                                        .Field("ScoreFinus", &ScoreAll::ScoreFinus)
                                        .Field("i", &ScoreAll::i)
                                        .Op("ScoreInc", &ScoreAll::ScoreInc)
                                        .Op("ScoreZero", &ScoreAll::ScoreZero)
                                        .Op("ScoreMult", &ScoreAll::ScoreMult)
                                        .Op("animeAZAZ", &ScoreAll::animeAZAZ)
                                        .Build();
  return info;
}

void ScoreAll::Created() {
  ScoreOverAll = object().TryGet<bd::Label>();
  // An unset ScoreFinus stops here: the animator is then never looked up and animeAZAZ fails,
  // while the running score still works.
  ScoreOverAllFinus = ScoreFinus->TryGet<bd::Label>();
  anim = object().TryGet<bd::Animator>();
}

void ScoreAll::ScoreInc(int ScoreAdd) {
  // Saturates instead of wrapping: a total past the int range stays at its maximum rather than
  // turning negative and being zeroed below.
  if (__builtin_add_overflow(i, ScoreAdd, &i)) {
    i = ScoreAdd > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
  }
  if (i < 0) i = 0;
  // The label is the score: a total that falls to 0 reads 0, not the last positive value (the
  // tally counts from the total, and a HUD showing 5 then would be telling the player a lie).
  ScoreOverAll->text = std::to_string(i);
}

void ScoreAll::ScoreZero(int ScoreZero2) { ScoreOverAll->text = std::to_string(ScoreZero2); }

void ScoreAll::ScoreMult(int ScoreMul) {
  (void)ScoreMul;  // the flow passes a multiplier, but the report is the total
  GameStatus::InScene(scene()).GAComplete(i);
}

void ScoreAll::animeAZAZ() { anim->Play("scoreAnime"); }

}  // namespace game
