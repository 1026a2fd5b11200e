#pragma once

#include <optional>
#include <string>

#include "platform/analytics/Analytics.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/ComponentRef.h"
#include "platform/text/Label.h"

namespace game {

/// The status hub: mirrors the player's economy (diamonds, kick level, skins owned and chosen)
/// from the preference store, drives the kick-upgrade and skin-shop objects, and sends the
/// analytics progression events. One per level scene, on the object named "GameStatus".
class GameStatus : public bd::Behaviour {
  BD_COMPONENT(GameStatus)

 public:
  /// The hub of the scene: the GameStatus on the active object named "GameStatus". Raises the
  /// missing-reference error when there is none.
  static GameStatus& InScene(bd::Scene& scene);

  void Created() override;
  void Started() override;

  void LoadPrefs();
  void GAStart();
  void GAFail();
  void GAComplete(int Score);

  // Kick upgrade and wallet.
  void Pallier();
  void LvlMax();
  void CheckDiamsPlus();
  void CheckDiamsMinus();
  void SaveKicklvl();
  void Save(int diams);
  void ActDesacKick();

  // Skin shop.
  void BuyNewSkin();
  void SaveVOL();
  void SaveFLIC();
  void SaveOLE();
  void SaveSUIT();
  void SavePRISON();
  void SaveBOX();
  void SaveFLOX();
  void SaveSURPRISE();
  void SaveSkinsChoose(int choose);
  void DesacAll();
  void SelectedSkins();
  void ActDesacShop();
  void DesacAllShopIcon();

  /// The kick price table: the price of the level above `kickLevel`, for levels 1..10.
  static constexpr int kKickPrices[10] = {500, 700, 1000, 1500, 2000, 3000, 4000, 5000, 6000, 7000};

  static GameStatus* instance;
  static int TheLevelMan;

  /// The level this scene reported complete (GAComplete), if it did: the diamond counter's
  /// commit then also owes the player the next level (see ScoreDiams::SaveDiams).
  std::optional<int> completedLevel() const { return completedLevel_; }

  int Diamsus = 0;
  int Kicklvl = 1;
  int SkinsChoose = 1;
  int BTPax = 1;
  int FLICax = 0, VOLax = 0, OLEax = 0, SUITax = 0, PRISONax = 0, BOXax = 0, FLOXax = 0, SURPRISEax = 0;
  int HowMuch = 0;
  int HowMuchKick = 0;
  std::string KickString;

  // Five objects per skin, declared variant by variant.
  bd::ObjectRef BTP, FLIC, VOL, OLE, SUIT, PRISON, BOX, FLOX, SURPRISE;
  bd::ObjectRef BTP2, FLIC2, VOL2, OLE2, SUIT2, PRISON2, BOX2, FLOX2, SURPRISE2;
  bd::ObjectRef BTP3, FLIC3, VOL3, OLE3, SUIT3, PRISON3, BOX3, FLOX3, SURPRISE3;
  bd::ObjectRef BTP4, FLIC4, VOL4, OLE4, SUIT4, PRISON4, BOX4, FLOX4, SURPRISE4;
  bd::ObjectRef BTP5, FLIC5, VOL5, OLE5, SUIT5, PRISON5, BOX5, FLOX5, SURPRISE5;

  bd::ObjectRef KickTxt2;
  bd::ObjectRef KickTxtgris2;
  bd::ObjectRef Maxgris;
  bd::ObjectRef KickButtongris;
  bd::ObjectRef DiamsText;
  bd::ObjectRef KickTextgris;
  bd::ObjectRef BuyButton;
  bd::ObjectRef CantBuyButton;

  bd::ComponentRef<bd::Label> KickTxtMesh2;
  bd::ComponentRef<bd::Label> KickTxtMeshgris2;
  bd::ComponentRef<bd::Label> MaxMeshgris;
  bd::ComponentRef<bd::Label> KickTextMeshgris;

 private:
  std::optional<int> completedLevel_;
  // The stored balance as the hub last read or wrote it.
  int storedSeen_ = 0;
  struct Skin;
  static const Skin kSkins[9];

  const Skin* SkinNumbered(int number) const;
  void Progression(bd::ProgressionStatus status, std::optional<int> score);
  void BuySkin(const char* key);
  void SetSkinShown(const Skin& skin, bool shown);
};

}  // namespace game
