/*
 * Keeps the start menu's kick button and skin shop in step with the scene's GameStatus. Frame
 * re-derives the button's look from current values and counts down a running reveal. Wins are
 * found by comparison: Started stores the ownership flags in known_, and RevealNewSkin sets a
 * fresh read against them, so it has to be called after the purchase has changed the flags.
 */
#include "menu/MenuShop.h"

#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/text/Label.h"
#include "platform/ui/Image.h"
#include "progress/GameStatus.h"
#include "progress/SkinsChoose.h"

namespace game {

const bd::ClassInfo& MenuShop::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<MenuShop>("MenuShop")
                                        .Field("KickButton", &MenuShop::KickButton)
                                        .Field("KickButtongris", &MenuShop::KickButtongris)
                                        .Field("KickPrice", &MenuShop::KickPrice)
                                        .Field("PriceIcon", &MenuShop::PriceIcon)
                                        .Field("Shop", &MenuShop::Shop)
                                        .Field("BuyButton", &MenuShop::BuyButton)
                                        .Field("CantBuyButton", &MenuShop::CantBuyButton)
                                        .Field("AllOwned", &MenuShop::AllOwned)
                                        .Field("RevealFrame", &MenuShop::RevealFrame)
                                        .Field("RevealText", &MenuShop::RevealText)
                                        .Field("Runner", &MenuShop::Runner)
                                        .Field("Cards", &MenuShop::Cards)
                                        .Field("revealSeconds", &MenuShop::revealSeconds)
                                        .Field("brightColor", &MenuShop::brightColor)
                                        .Field("greyColor", &MenuShop::greyColor)
                                        .Field("iconColor", &MenuShop::iconColor)
                                        .Op("RevealNewSkin", &MenuShop::RevealNewSkin)
                                        .Op("CloseShop", &MenuShop::CloseShop)
                                        .Build();
  return info;
}

void MenuShop::Started() {
  // Skins already owned when the menu starts count as known, so the first reveal cannot pick one
  // of them.
  known_ = Owned();
  HideReveal();
  ShowKick();
}

void MenuShop::Frame() {
  ShowKick();
  // Derived from the two buy buttons, not from the ownership flags, so it follows whatever last
  // switched them; both must be set wherever AllOwned is.
  if (AllOwned.WasSet()) AllOwned->SetActive(!BuyButton->activeSelf() && !CantBuyButton->activeSelf());
  if (revealLeft_ > 0) {
    revealLeft_ -= time().deltaTime();
    if (revealLeft_ <= 0) HideReveal();
  }
}

void MenuShop::RevealNewSkin() {
  const std::array<int, 10> now = Owned();
  int won = 0;
  // The lowest-numbered new skin wins if several changed. With known_[3] at 0 and now[3] at 1, won
  // becomes 3 and the card used is Cards[2].
  for (int s = 1; s <= 9 && !won; ++s) {
    if (now[size_t(s)] == 1 && known_[size_t(s)] != 1) won = s;
  }
  // Updated before the early return, so a win without a card is not found again by the next call.
  known_ = now;
  if (!won || size_t(won) > Cards.size()) return;
  const bd::Vec3 at = Cards[size_t(won - 1)]->position();
  if (RevealFrame.WasSet()) {
    RevealFrame->SetPosition(at);
    RevealFrame->SetActive(true);
    RevealFrame->Send("Play", bd::Value(std::string("reveal")));
  }
  if (RevealText.WasSet()) RevealText->SetActive(true);
  revealLeft_ = revealSeconds;
}

void MenuShop::CloseShop() {
  const GameStatus& hub = GameStatus::InScene(scene());
  const int worn = Runner->Get<SkinsChoose>().skins;
  if (hub.SkinsChoose != worn) {
    // The runner's model is chosen when the level starts: start it again in the new skin.
    engine().RequestReload();
    return;
  }
  Shop->SetActive(false);
  HideReveal();
}

std::array<int, 10> MenuShop::Owned() const {
  const GameStatus& hub = GameStatus::InScene(scene());
  // Index 0 is a filler that makes the skin number the index; the order here must match Cards.
  return {0,          hub.BTPax,     hub.VOLax, hub.FLICax, hub.OLEax,
          hub.SUITax, hub.PRISONax, hub.BOXax, hub.FLOXax, hub.SURPRISEax};
}

void MenuShop::ShowKick() {
  const GameStatus& hub = GameStatus::InScene(scene());
  // The same test as the purchase itself, so the bright button never promises what a tap
  // would refuse.
  const bool maxed = hub.Kicklvl > 9;
  // Equality is enough: 50 held against a price of 50 is affordable, while at Kicklvl 10 no
  // balance is.
  const bool affordable = !maxed && hub.Diamsus >= hub.HowMuchKick;
  KickButton->SetActive(affordable);
  KickButtongris->SetActive(!affordable);
  const bd::Rgba tint = affordable ? brightColor : greyColor;
  // Either object may carry a label, an image or both, and what is absent is skipped.
  for (bd::ObjectRef* part : {&KickPrice, &PriceIcon}) {
    if (!part->WasSet()) continue;
    bd::SceneObject& o = **part;
    o.SetActive(!maxed);
    if (auto* label = o.TryGet<bd::Label>()) label->color = tint;
    if (auto* image = o.TryGet<bd::Image>()) image->color = affordable ? iconColor : greyColor;
  }
}

void MenuShop::HideReveal() {
  // Zeroed here as well, so closing the shop early also ends Frame's countdown.
  revealLeft_ = 0;
  if (RevealFrame.WasSet()) RevealFrame->SetActive(false);
  if (RevealText.WasSet()) RevealText->SetActive(false);
}

}  // namespace game
