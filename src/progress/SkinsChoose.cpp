/*
 * Takes the stored skin number from the hub at scene start and activates the matching model out of
 * nine. A new choice travels the other way, straight to the hub, and leaves `skins` and the models
 * here as they are.
 */
#include "progress/SkinsChoose.h"

#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "progress/GameStatus.h"

namespace game {

const bd::ClassInfo& SkinsChoose::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<SkinsChoose>("SkinsChoose")
                                        .Field("skins", &SkinsChoose::skins)
                                        .Field("BTP", &SkinsChoose::BTP)
                                        .Field("VOL", &SkinsChoose::VOL)
                                        .Field("FLIC", &SkinsChoose::FLIC)
                                        .Field("OLE", &SkinsChoose::OLE)
                                        .Field("SUIT", &SkinsChoose::SUIT)
                                        .Field("PRISON", &SkinsChoose::PRISON)
                                        .Field("BOX", &SkinsChoose::BOX)
                                        .Field("FLOX", &SkinsChoose::FLOX)
                                        .Field("SURPRISE", &SkinsChoose::SURPRISE)
                                        .Op("SaveSkins", &SkinsChoose::SaveSkins)
                                        .Build();
  return info;
}

void SkinsChoose::Started() {
  skins = GameStatus::InScene(scene()).SkinsChoose;
  bd::Log::Write("important" + std::to_string(skins));
  // A stored 0 is treated as skin 1, so BTP is shown.
  if (skins == 0) skins = 1;
  bd::Log::Write(std::to_string(skins));
  // Skin number to model; nothing is switched off, since all start inactive.
  bd::ObjectRef* const models[9] = {&BTP, &VOL, &FLIC, &OLE, &SUIT, &PRISON, &BOX, &FLOX, &SURPRISE};
  // Skins count from 1 and the array from 0: skin 3 activates models[2], which is FLIC. A number
  // outside 1 to 9 activates no model and never reaches the index.
  if (skins >= 1 && skins <= 9) (*models[skins - 1])->SetActive(true);
}

void SkinsChoose::SaveSkins(int choose) { GameStatus::InScene(scene()).SaveSkinsChoose(choose); }

}  // namespace game
