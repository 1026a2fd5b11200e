#include "progress/GameStatus.h"

#include "game/StartOrder.h"
#include "platform/core/Random.h"
#include "platform/scene/Engine.h"
#include "progress/ScoreDiams.h"
#include "progress/levelPlayer.h"

namespace game {

using bd::ObjectRef;

// Points at the hub whose Created ran last.
GameStatus* GameStatus::instance = nullptr;
int GameStatus::TheLevelMan = 0;

/// A skin's ownership flag, its key (none for skin 1) and its five objects.
struct GameStatus::Skin {
  // The value kept under "SkinsChoose". It is not the table index: skin 3 sits at index 1 and skin
  // 2 at index 2.
  int number;
  // A pointer to member, so one static table serves whichever hub it is applied to with this->*.
  // The value 1 means owned.
  int GameStatus::*flag;
  // Null makes LoadPrefs leave the flag alone, so skin 1 keeps the value its field already has.
  const char* key;
  // Index 0 is the unsuffixed object and index 4 the one ending in 5. Indices 0, 1 and 4 show the
  // chosen skin; 2 and 3 are the shop icons for not owned and owned.
  ObjectRef GameStatus::*variant[5];
};

// In declaration order (BTP, FLIC, VOL, ...), which is the order every loop over skins uses.
const GameStatus::Skin GameStatus::kSkins[9] = {
    {1, &GameStatus::BTPax, nullptr,
     {&GameStatus::BTP, &GameStatus::BTP2, &GameStatus::BTP3, &GameStatus::BTP4, &GameStatus::BTP5}},
    {3, &GameStatus::FLICax, "FLICax",
     {&GameStatus::FLIC, &GameStatus::FLIC2, &GameStatus::FLIC3, &GameStatus::FLIC4, &GameStatus::FLIC5}},
    {2, &GameStatus::VOLax, "VOLax",
     {&GameStatus::VOL, &GameStatus::VOL2, &GameStatus::VOL3, &GameStatus::VOL4, &GameStatus::VOL5}},
    {4, &GameStatus::OLEax, "OLEax",
     {&GameStatus::OLE, &GameStatus::OLE2, &GameStatus::OLE3, &GameStatus::OLE4, &GameStatus::OLE5}},
    {5, &GameStatus::SUITax, "SUITax",
     {&GameStatus::SUIT, &GameStatus::SUIT2, &GameStatus::SUIT3, &GameStatus::SUIT4, &GameStatus::SUIT5}},
    {6, &GameStatus::PRISONax, "PRISONax",
     {&GameStatus::PRISON, &GameStatus::PRISON2, &GameStatus::PRISON3, &GameStatus::PRISON4,
      &GameStatus::PRISON5}},
    {7, &GameStatus::BOXax, "BOXax",
     {&GameStatus::BOX, &GameStatus::BOX2, &GameStatus::BOX3, &GameStatus::BOX4, &GameStatus::BOX5}},
    {8, &GameStatus::FLOXax, "FLOXax",
     {&GameStatus::FLOX, &GameStatus::FLOX2, &GameStatus::FLOX3, &GameStatus::FLOX4, &GameStatus::FLOX5}},
    {9, &GameStatus::SURPRISEax, "SURPRISEax",
     {&GameStatus::SURPRISE, &GameStatus::SURPRISE2, &GameStatus::SURPRISE3, &GameStatus::SURPRISE4,
      &GameStatus::SURPRISE5}},
};

const bd::ClassInfo& GameStatus::Info() {
  static const bd::ClassInfo info = [] {
    bd::ClassBuilder<GameStatus> b("GameStatus", StartOrder::kStatusHub);
    b.Field("Diamsus", &GameStatus::Diamsus)
        .Field("Kicklvl", &GameStatus::Kicklvl)
        .Field("SkinsChoose", &GameStatus::SkinsChoose)
        .Field("BTPax", &GameStatus::BTPax)
        .Field("FLICax", &GameStatus::FLICax)
        .Field("VOLax", &GameStatus::VOLax)
        .Field("OLEax", &GameStatus::OLEax)
        .Field("SUITax", &GameStatus::SUITax)
        .Field("PRISONax", &GameStatus::PRISONax)
        .Field("BOXax", &GameStatus::BOXax)
        .Field("FLOXax", &GameStatus::FLOXax)
        .Field("SURPRISEax", &GameStatus::SURPRISEax)
        .Field("HowMuch", &GameStatus::HowMuch)
        .Field("HowMuchKick", &GameStatus::HowMuchKick)
        .StaticField("TheLevelMan", &GameStatus::TheLevelMan)
        .Field("KickString", &GameStatus::KickString);
    static const char* const kBase[9] = {"BTP", "FLIC", "VOL", "OLE", "SUIT", "PRISON", "BOX", "FLOX", "SURPRISE"};
    for (int v = 0; v < 5; ++v) {
      for (int s = 0; s < 9; ++s) {
        b.Field(std::string(kBase[s]) + (v == 0 ? "" : std::to_string(v + 1)), kSkins[s].variant[v]);
      }
    }
    b.Field("KickTxt2", &GameStatus::KickTxt2)
        .Field("KickTxtgris2", &GameStatus::KickTxtgris2)
        .Field("Maxgris", &GameStatus::Maxgris)
        .Field("KickButtongris", &GameStatus::KickButtongris)
        .Field("DiamsText", &GameStatus::DiamsText)
        .Field("KickTextgris", &GameStatus::KickTextgris)
        .Field("BuyButton", &GameStatus::BuyButton)
        .Field("CantBuyButton", &GameStatus::CantBuyButton)
        .Op("LoadPrefs", &GameStatus::LoadPrefs)
        .Op("GAStart", &GameStatus::GAStart)
        .Op("GAFail", &GameStatus::GAFail)
        .Op("GAComplete", &GameStatus::GAComplete)
        .Op("Pallier", &GameStatus::Pallier)
        .Op("LvlMax", &GameStatus::LvlMax)
        .Op("CheckDiamsPlus", &GameStatus::CheckDiamsPlus)
        .Op("CheckDiamsMinus", &GameStatus::CheckDiamsMinus)
        .Op("SaveKicklvl", &GameStatus::SaveKicklvl)
        .Op("Save", &GameStatus::Save)
        .Op("ActDesacKick", &GameStatus::ActDesacKick)
        .Op("BuyNewSkin", &GameStatus::BuyNewSkin)
        .Op("SaveVOL", &GameStatus::SaveVOL)
        .Op("SaveFLIC", &GameStatus::SaveFLIC)
        .Op("SaveOLE", &GameStatus::SaveOLE)
        .Op("SaveSUIT", &GameStatus::SaveSUIT)
        .Op("SavePRISON", &GameStatus::SavePRISON)
        .Op("SaveBOX", &GameStatus::SaveBOX)
        .Op("SaveFLOX", &GameStatus::SaveFLOX)
        .Op("SaveSURPRISE", &GameStatus::SaveSURPRISE)
        .Op("SaveSkinsChoose", &GameStatus::SaveSkinsChoose)
        .Op("DesacAll", &GameStatus::DesacAll)
        .Op("SelectedSkins", &GameStatus::SelectedSkins)
        .Op("ActDesacShop", &GameStatus::ActDesacShop)
        .Op("DesacAllShopIcon", &GameStatus::DesacAllShopIcon);
    return b.Build();
  }();
  return info;
}

GameStatus& GameStatus::InScene(bd::Scene& scene) {
  bd::SceneObject* hub = scene.FindPath("GameStatus", false);
  if (!hub) throw bd::PlatformError::MissingReference("GameStatus");
  return hub->Get<GameStatus>();
}

void GameStatus::Created() { instance = this; }

void GameStatus::Started() {
  engine().analytics().Initialize();
  time().SetTargetFrameRate(60);
  bd::Prefs& prefs = engine().prefs();
  // The fields keep a stored 0 until LoadPrefs reads the keys again.
  Kicklvl = prefs.GetInt("Kicklvl");
  // Seeds level 1 when the key reads 0, so that LoadPrefs below finds a level the price table
  // covers.
  if (Kicklvl == 0) prefs.SetInt("Kicklvl", 1);
  SkinsChoose = prefs.GetInt("SkinsChoose");
  if (SkinsChoose == 0) prefs.SetInt("SkinsChoose", 1);
  // The label references have to be set before LoadPrefs, which writes text through them.
  KickTextMeshgris = &KickTextgris->Get<bd::Label>();
  KickTxtMesh2 = &KickTxt2->Get<bd::Label>();
  KickTxtMeshgris2 = &KickTxtgris2->Get<bd::Label>();
  MaxMeshgris = &Maxgris->Get<bd::Label>();
  LoadPrefs();
  CheckDiamsMinus();
  LvlMax();
}

void GameStatus::LoadPrefs() {
  bd::Prefs& prefs = engine().prefs();
  HowMuch = 5000;
  SkinsChoose = prefs.GetInt("SkinsChoose");
  Kicklvl = prefs.GetInt("Kicklvl");
  Pallier();
  KickString = "LVL " + std::to_string(Kicklvl);
  KickTxtMesh2->text = KickString;
  KickTxtMeshgris2->text = KickString;
  for (const Skin& s : kSkins) {
    if (s.key) this->*s.flag = prefs.GetInt(s.key);
  }
  Diamsus = prefs.GetInt("Diamsus");
  storedSeen_ = Diamsus;
  KickTextMeshgris->text = std::to_string(HowMuchKick);
}

// Progression events ---------------------------------------------------------------------------

void GameStatus::GAStart() { Progression(bd::ProgressionStatus::Start, std::nullopt); }
void GameStatus::GAFail() { Progression(bd::ProgressionStatus::Fail, std::nullopt); }
void GameStatus::GAComplete(int Score) {
  completedLevel_ = levelPlayer::thelevel;
  Progression(bd::ProgressionStatus::Complete, Score);
}

// Copies the current level at each event, so the event carries the level being played at that
// moment; level 7 is sent as "Level 7". Only completion passes a score.
void GameStatus::Progression(bd::ProgressionStatus status, std::optional<int> score) {
  TheLevelMan = levelPlayer::thelevel;
  engine().analytics().Progression(status, "Level " + std::to_string(TheLevelMan), score);
}

// Kick upgrade and wallet ----------------------------------------------------------------------

void GameStatus::Pallier() {
  // Reading the store lets callers change the level with SetInt and then call this for the new
  // price. A stored 3 picks index 2, a price of 1000 for going to level 4.
  Kicklvl = engine().prefs().GetInt("Kicklvl");
  // Outside 1..10 the table is not consulted and the last price stays.
  if (Kicklvl >= 1 && Kicklvl <= 10) HowMuchKick = kKickPrices[Kicklvl - 1];
}

// Only ever writes "MAX"; below level 10 the label is left as it is.
void GameStatus::LvlMax() {
  Kicklvl = engine().prefs().GetInt("Kicklvl");
  if (Kicklvl >= 10 && KickButtongris) MaxMeshgris->text = "MAX";
}

void GameStatus::CheckDiamsPlus() {
  if (Diamsus >= HowMuchKick && Kicklvl <= 9) KickTextMeshgris->text = std::to_string(HowMuchKick);
}

void GameStatus::CheckDiamsMinus() {
  // Only a test: the kick button shows nothing for "out of reach", so nothing changes here.
  [[maybe_unused]] const bool outOfReach = Diamsus < HowMuchKick && Kicklvl <= 9;
}

void GameStatus::SaveKicklvl() {
  bd::Prefs& prefs = engine().prefs();
  // Decided and written under the store's write lock: the purchase reads the stored balance and
  // level (not what this scene saw earlier), and stores both or neither.
  bd::PrefsTransaction purchase(prefs);
  Diamsus = prefs.GetInt("Diamsus");
  storedSeen_ = Diamsus;
  Kicklvl = prefs.GetInt("Kicklvl");
  LvlMax();
  CheckDiamsMinus();
  // HowMuchKick is still the price Pallier set for the current level.
  if (Diamsus >= HowMuchKick && Kicklvl <= 9) {
    // The level and the balance are stored as one: a kill between them leaves both old or both new.
    ++Kicklvl;
    prefs.SetInt("Kicklvl", Kicklvl);  // the level is stored before the balance
    KickString = "LVL " + std::to_string(Kicklvl);
    KickTxtMesh2->text = KickString;
    KickTxtMeshgris2->text = KickString;
    Diamsus -= HowMuchKick;
    Kicklvl = prefs.GetInt("Kicklvl");
    Pallier();
    KickTextMeshgris->text = std::to_string(HowMuchKick);
    LvlMax();
    Save(Diamsus);
    if (purchase.Commit()) prefs.Backup();
  }
  Pallier();
  KickTextMeshgris->text = std::to_string(HowMuchKick);
  LvlMax();
}

void GameStatus::Save(int diams) {
  bd::Prefs& prefs = engine().prefs();
  prefs.SetInt("Diamsus", diams);
  Diamsus = prefs.GetInt("Diamsus");
  storedSeen_ = Diamsus;
  Kicklvl = prefs.GetInt("Kicklvl");
  LvlMax();
  DiamsText->Get<ScoreDiams>().ScoreDiamsouSame(Diamsus);
  CheckDiamsMinus();
}

void GameStatus::ActDesacKick() {
  bd::Prefs& prefs = engine().prefs();
  Diamsus = prefs.GetInt("Diamsus");
  storedSeen_ = Diamsus;
  Kicklvl = prefs.GetInt("Kicklvl");
  Pallier();
  LvlMax();
  CheckDiamsMinus();
  CheckDiamsPlus();
}

// Skin shop ------------------------------------------------------------------------------------

const GameStatus::Skin* GameStatus::SkinNumbered(int number) const {
  // A search rather than an index, since the table is not in number order. Numbers outside 1..9,
  // such as 0, give null.
  for (const Skin& s : kSkins) {
    if (s.number == number) return &s;
  }
  return nullptr;
}

void GameStatus::BuyNewSkin() {
  // This check is what lets the draw below end: with skins 2..9 all owned, the loop would never
  // find a free one.
  bool allOwned = true;
  for (const Skin& s : kSkins) {
    if (s.number >= 2 && this->*s.flag != 1) allOwned = false;
  }
  if (allOwned) return;
  // Draw among 2..9 until the skin is not owned: uniform over the skins still to buy.
  int drawn = bd::Random::Range(2, 10);
  while (this->*SkinNumbered(drawn)->flag == 1) drawn = bd::Random::Range(2, 10);
  if (this->*SkinNumbered(drawn)->flag != 0) return;
  // The key is not null here, because only skin 1 lacks one and the draw starts at 2.
  BuySkin(SkinNumbered(drawn)->key);
}

void GameStatus::BuySkin(const char* key) {
  // The flag field stays as it was until LoadPrefs reads the store again. The skin and the
  // balance are stored as one: a kill between them leaves both old or both new. The price comes
  // off the hub's balance; only when the store holds another balance than the hub last read or
  // wrote (something else stored diamonds meanwhile) does it come off the stored one, read under
  // the store's write lock, so a purchase never puts back diamonds spent or drops ones earned.
  bd::Prefs& prefs = engine().prefs();
  bd::PrefsTransaction purchase(prefs);
  prefs.SetInt(key, 1);
  if (const int stored = prefs.GetInt("Diamsus"); stored != storedSeen_) Diamsus = stored;
  Diamsus -= HowMuch;
  Save(Diamsus);
  if (purchase.Commit()) prefs.Backup();
}

void GameStatus::SaveVOL() { BuySkin("VOLax"); }
void GameStatus::SaveFLIC() { BuySkin("FLICax"); }
void GameStatus::SaveOLE() { BuySkin("OLEax"); }
void GameStatus::SaveSUIT() { BuySkin("SUITax"); }
void GameStatus::SavePRISON() { BuySkin("PRISONax"); }
void GameStatus::SaveBOX() { BuySkin("BOXax"); }
void GameStatus::SaveFLOX() { BuySkin("FLOXax"); }
void GameStatus::SaveSURPRISE() { BuySkin("SURPRISEax"); }

// Hides all skins, then shows whichever one the store names. Choosing a skin that is not owned
// stores nothing, so the previous choice reappears.
void GameStatus::SaveSkinsChoose(int choose) {
  DesacAll();
  if (choose == 1) {
    engine().prefs().SetInt("SkinsChoose", 1);
  } else if (const Skin* s = SkinNumbered(choose); s && this->*s->flag == 1) {
    engine().prefs().SetInt("SkinsChoose", choose);
  }
  SelectedSkins();
}

void GameStatus::SetSkinShown(const Skin& skin, bool shown) {
  // Variants 1, 2 and 5 always go together.
  (this->*skin.variant[0])->SetActive(shown);
  (this->*skin.variant[1])->SetActive(shown);
  (this->*skin.variant[4])->SetActive(shown);
}

void GameStatus::DesacAll() {
  // The same three variants that SetSkinShown switches; the two lists must stay equal or a skin
  // would be left partly visible.
  for (int v : {0, 1, 4}) {
    for (const Skin& s : kSkins) (this->*s.variant[v])->SetActive(false);
  }
}

void GameStatus::SelectedSkins() {
  SkinsChoose = engine().prefs().GetInt("SkinsChoose");
  // A stored number that matches no skin shows nothing.
  if (const Skin* s = SkinNumbered(SkinsChoose)) SetSkinShown(*s, true);
}

void GameStatus::ActDesacShop() {
  DesacAll();
  SelectedSkins();
  // Refreshes the balance and the ownership flags that the rest of this method tests.
  LoadPrefs();
  // Equivalent to at least 5000, the price LoadPrefs puts in HowMuch; the two numbers must change
  // together.
  const bool canBuy = Diamsus > 4999;
  BuyButton->SetActive(canBuy);
  CantBuyButton->SetActive(!canBuy);
  bool allOwned = true;
  for (const Skin& s : kSkins) allOwned = allOwned && this->*s.flag == 1;
  // With nothing left to sell, both buttons go, overriding the choice made just above.
  if (allOwned) {
    BuyButton->SetActive(false);
    CantBuyButton->SetActive(false);
  }
  // Resets every icon to not owned first, so the loop below only has to switch the owned skins.
  DesacAllShopIcon();
  for (const Skin& s : kSkins) {
    if (this->*s.flag != 1) continue;
    (this->*s.variant[2])->SetActive(false);
    (this->*s.variant[3])->SetActive(true);
  }
}

void GameStatus::DesacAllShopIcon() {
  for (const Skin& s : kSkins) {
    (this->*s.variant[2])->SetActive(true);
    (this->*s.variant[3])->SetActive(false);
  }
}

}  // namespace game
