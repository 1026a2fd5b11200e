#include "progress/ScoreDiams.h"

#include <cstdint>
#include <limits>

#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "progress/GameStatus.h"
#include "progress/SaveSystem.h"

namespace game {

namespace {

// Like the score: past the int range the counter stays at its end rather than turning over.
int Saturate(int64_t v) {
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

}  // namespace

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

void ScoreDiams::TakeBalance() {
  GameStatus& hub = GameStatus::InScene(scene());
  ScoreDiamsou = &object().Get<bd::Label>();
  i = hub.Diamsus;
  taken_ = engine().prefs().GetInt("Diamsus");
  Show();
}

void ScoreDiams::Show() { ScoreDiamsou->text = std::to_string(i); }

void ScoreDiams::ScoreDiamsouInc(int ScoreAdd) {
  i = Saturate(int64_t(i) + ScoreAdd);
  Show();
}

void ScoreDiams::ScoreDiamsouFin(int ScoreAdd) {
  i = Saturate(int64_t(i) + ScoreAdd);
  Show();
}

void ScoreDiams::ScoreDiamsouDec(int ScoreMinus) {
  i = Saturate(int64_t(i) - ScoreMinus);
  Show();
}

void ScoreDiams::ScoreDiamsouSame(int Same) {
  i = Same;
  taken_ = engine().prefs().GetInt("Diamsus");
  Show();
}

void ScoreDiams::SaveDiams() {
  Show();
  GameStatus& hub = GameStatus::InScene(scene());
  bd::Prefs& prefs = engine().prefs();
  // One transaction under the store's write lock: the run's gain goes onto the balance as it is
  // stored now, and a won level's next level is owed in the same commit, so a game stopped
  // before the save file is written still gets the level it was paid for at its next start.
  bd::PrefsTransaction commit(prefs);
  i = Saturate(int64_t(prefs.GetInt("Diamsus")) + (int64_t(i) - taken_));
  if (const std::optional<int> won = hub.completedLevel()) {
    prefs.SetPending(SaveSystem::kPendingLevel, *won == std::numeric_limits<int>::max() ? *won : *won + 1);
  }
  hub.Save(i);
  commit.Commit();
}

}  // namespace game
