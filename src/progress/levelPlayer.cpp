#include "progress/levelPlayer.h"

#include <algorithm>
#include <limits>

#include "game/StartOrder.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "progress/SaveSystem.h"

namespace game {

int levelPlayer::thelevel = 0;
int levelPlayer::thelevelPlusUn = 0;

const bd::ClassInfo& levelPlayer::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<levelPlayer>("levelPlayer", StartOrder::kLevelCounter)
                                        .StaticField("thelevel", &levelPlayer::thelevel)
                                        .StaticField("thelevelPlusUn", &levelPlayer::thelevelPlusUn)
                                        .Field("StartLevel", &levelPlayer::StartLevel)
                                        .Field("EndLevel", &levelPlayer::EndLevel)
                                        .Field("EndLevel2", &levelPlayer::EndLevel2)
                                        .Op("saveLevelPlusUn", &levelPlayer::saveLevelPlusUn)
                                        .Op("PaintLevel", &levelPlayer::PaintLevel)
                                        .Build();
  return info;
}

void levelPlayer::Created() {
  StartLevel = scene().FindWithTag("StartLevel");
  EndLevel = scene().FindWithTag("EndLevel");
  levelOfPlayer = &StartLevel->Get<bd::Label>();
  levelOfPlayerPlusUn = &EndLevel->Get<bd::Label>();
  levelOfPlayerPlusUn2 = &EndLevel2->Get<bd::Label>();
}

void levelPlayer::Started() {
  thelevel = SaveSystem::whatIsYourLevel;
  bd::Log::Write(std::to_string(thelevel));
  // Mended: a saved level of 2147483647 would overflow here; the next level stops at the top.
  thelevelPlusUn = thelevel == std::numeric_limits<int>::max() ? thelevel : thelevel + 1;
  levelOfPlayer->text = std::to_string(thelevel);
  levelOfPlayerPlusUn->text = std::to_string(thelevelPlusUn);
  levelOfPlayerPlusUn2->text = std::to_string(thelevel);
}

void levelPlayer::saveLevelPlusUn() {
  // The new level takes effect at the next start of the scene, when the file is read again. It
  // is the level after the one just won, or the stored one if that is already further: winning
  // an old level again never takes the player back.
  SaveSystem& save = object().Get<SaveSystem>();
  int next = thelevelPlusUn;
  if (const std::optional<int> stored = save.StoredLevel()) next = std::max(next, *stored);
  // Once stored, the level the diamonds' commit owed is paid.
  bd::Prefs* prefs = &engine().prefs();
  save.Store(next, [prefs] {
    if (prefs->Pending(SaveSystem::kPendingLevel)) prefs->SetPending(SaveSystem::kPendingLevel, std::nullopt);
  });
}

void levelPlayer::PaintLevel(bd::Rgba levelcolor) {
  levelOfPlayerPlusUn2 = &EndLevel2->Get<bd::Label>();
  TintLabel(*levelOfPlayerPlusUn2, levelcolor);
}

void levelPlayer::TintLabel(bd::Label& label, bd::Rgba c) {
  // Alpha 255 (not 1) clamps to opaque once converted, so both colours come out opaque.
  const bd::Rgba opaque{c.r, c.g, c.b, 255.0f};
  label.faceColor = bd::Rgba::Lerp(opaque, bd::Rgba::White(), 0.3f).ToBytes();
  label.outlineColor = bd::Rgba::Lerp(opaque, bd::Rgba::Black(), 0.6f).ToBytes();
}

}  // namespace game
