/*
 * Keeps a working count in `i` and mirrors it on the label. The hub's `Diamsus` seeds the count,
 * each op changes it and redraws at once, and SaveDiams hands it back to the hub. A change not
 * saved by then is lost at the next enabling.
 */
#include "progress/ScoreDiams.h"

#include "platform/scene/Scene.h"
#include "progress/GameStatus.h"

namespace game {

const bd::ClassInfo& ScoreDiams::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<ScoreDiams>("ScoreDiams")
                                        .Field("i", &ScoreDiams::i)
                                        .Op("ScoreDiamsouInc", &ScoreDiams::ScoreDiamsouInc)
                                        .Op("ScoreDiamsouFin", &ScoreDiams::ScoreDiamsouFin)
                                        .Op("ScoreDiamsouDec", &ScoreDiams::ScoreDiamsouDec)
                                        .Op("ScoreDiamsouSame", &ScoreDiams::ScoreDiamsouSame)
                                        .Op("SaveDiams", &ScoreDiams::SaveDiams)
                                        .Build();
  return info;
}

void ScoreDiams::Enabled() { TakeBalance(); }

void ScoreDiams::Started() { TakeBalance(); }

// Binds the label before Show writes through it. Started runs this again, dropping anything added
// since enabling.
void ScoreDiams::TakeBalance() {
  GameStatus& hub = GameStatus::InScene(scene());
  ScoreDiamsou = &object().Get<bd::Label>();
  i = hub.Diamsus;
  Show();
}

void ScoreDiams::Show() { ScoreDiamsou->text = std::to_string(i); }

void ScoreDiams::ScoreDiamsouInc(int ScoreAdd) {
  i += ScoreAdd;
  Show();
}

void ScoreDiams::ScoreDiamsouFin(int ScoreAdd) {
  i += ScoreAdd;
  Show();
}

void ScoreDiams::ScoreDiamsouDec(int ScoreMinus) {
  i -= ScoreMinus;
  Show();
}

void ScoreDiams::ScoreDiamsouSame(int Same) {
  i = Same;
  Show();
}

// Passes the whole count, not the gain: 40 at enabling plus 5 added saves 45.
void ScoreDiams::SaveDiams() {
  Show();
  GameStatus::InScene(scene()).Save(i);
}

}  // namespace game
