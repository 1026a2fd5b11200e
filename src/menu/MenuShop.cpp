/*
 * Keeps the kick button and the skin shop in step with the progress held in GameStatus, by reading
 * it afresh instead of being told of changes. Frame runs two countdowns, needLeft_ for the answer
 * to a refused kick and revealLeft_ for the frame around a new skin, and ShowKick turns the first
 * into what is visible. The operations called from outside work by comparison: KickTapped notes
 * the level that KickAnswered checks afterwards, and RevealNewSkin compares the skins owned now
 * with the copy in known_.
 */
#include "menu/MenuShop.h"

#include <algorithm>
#include <string>

#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/text/Label.h"
#include "platform/ui/Image.h"
#include "progress/GameStatus.h"
#include "progress/SkinsChoose.h"

namespace game {

const bd::ClassInfo& MenuShop::Info() {
  // The strings are the names the menu's machine and the scene use, so renaming a member must not
  // change them by accident.
  static const bd::ClassInfo info = bd::ClassBuilder<MenuShop>("MenuShop")
                                        .Field("KickButton", &MenuShop::KickButton)
                                        .Field("KickButtongris", &MenuShop::KickButtongris)
                                        .Field("KickPrice", &MenuShop::KickPrice)
                                        .Field("PriceIcon", &MenuShop::PriceIcon)
                                        .Field("KickPanel", &MenuShop::KickPanel)
                                        .Field("NeedText", &MenuShop::NeedText)
                                        .Field("Maxgris", &MenuShop::Maxgris)
                                        .Field("needSeconds", &MenuShop::needSeconds)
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
                                        .Op("KickTapped", &MenuShop::KickTapped)
                                        .Op("KickAnswered", &MenuShop::KickAnswered)
                                        .Build();
  return info;
}

void MenuShop::Started() {
  // Skins owned before the menu opened go into the baseline, so the first purchase does not reveal
  // an old one.
  known_ = Owned();
  HideReveal();
  ShowKick();
}

void MenuShop::Frame() {
  // Counted down before ShowKick, so the frame in which the time runs out already shows the price
  // again.
  if (needLeft_ > 0) needLeft_ = std::max(0.0f, needLeft_ - time().deltaTime());
  ShowKick();
  // A scene that sets AllOwned must set both buy buttons too, as they are read here without a
  // test.
  if (AllOwned.WasSet()) AllOwned->SetActive(!BuyButton->activeSelf() && !CantBuyButton->activeSelf());
  if (revealLeft_ > 0) {
    revealLeft_ -= time().deltaTime();
    // The timer is counted only while positive, so the reveal is hidden once, on the frame that
    // crosses zero.
    if (revealLeft_ <= 0) HideReveal();
  }
}

// Finds the purchase by difference, since nobody passes the skin in. The lowest new number wins:
// if skin 2 has just become owned, won is 2 and its card is Cards[1].
void MenuShop::RevealNewSkin() {
  const std::array<int, 10> now = Owned();
  int won = 0;
  for (int s = 1; s <= 9 && !won; ++s) {
    if (now[size_t(s)] == 1 && known_[size_t(s)] != 1) won = s;
  }
  // Updated before the early return, so a skin without a card is not found as new again on the
  // next call.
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

// Must run before the purchase. Called after it, levelBefore_ would already hold the new level and
// KickAnswered would take a bought kick for a refused one.
void MenuShop::KickTapped() { levelBefore_ = GameStatus::InScene(scene()).Kicklvl; }

void MenuShop::KickAnswered() {
  const GameStatus& hub = GameStatus::InScene(scene());
  // A raised level is the sign of a purchase. Clearing needLeft_ also drops the answer to an
  // earlier refused tap.
  if (hub.Kicklvl > levelBefore_) {
    needLeft_ = 0;
    if (KickPanel.WasSet()) KickPanel->Send("Play", bd::Value(std::string("pop")));
  } else {
    // Refused: the player sees why (what is missing, or that there is nothing left to buy).
    needLeft_ = needSeconds;
    if (NeedText.WasSet()) {
      if (auto* label = NeedText->TryGet<bd::Label>()) {
        // With a price of 200 and 150 diamonds this reads "NEED 50"; the max keeps the number from
        // going below zero.
        label->text = hub.Kicklvl > 9 ? std::string("MAX") : "NEED " + std::to_string(std::max(0, hub.HowMuchKick - hub.Diamsus));
      }
    }
    if (KickButtongris->activeSelf()) KickButtongris->Send("Play", bd::Value(std::string("shake")));
  }
  // Applies the new state at once instead of leaving it to the next Frame.
  ShowKick();
}

void MenuShop::CloseShop() {
  const GameStatus& hub = GameStatus::InScene(scene());
  const int worn = Runner->Get<SkinsChoose>().skins;
  // hub holds the choice made in the shop, worn the skin on the runner. When they differ the
  // method returns with the shop still up and leaves the rest to the reload.
  if (hub.SkinsChoose != worn) {
    // The runner's model is chosen when the level starts: start it again in the new skin.
    engine().RequestReload();
    return;
  }
  Shop->SetActive(false);
  HideReveal();
}

// The index is the skin number, with slot 0 as filler, so the order here must match both the skin
// numbers and Cards.
std::array<int, 10> MenuShop::Owned() const {
  const GameStatus& hub = GameStatus::InScene(scene());
  return {0,          hub.BTPax,     hub.VOLax, hub.FLICax, hub.OLEax,
          hub.SUITax, hub.PRISONax, hub.BOXax, hub.FLOXax, hub.SURPRISEax};
}

void MenuShop::ShowKick() {
  const GameStatus& hub = GameStatus::InScene(scene());
  // The same test as the purchase itself, so the bright button never promises what a tap
  // would refuse.
  const bool maxed = hub.Kicklvl > 9;
  // Holding exactly the price is enough. Level 9 can still be raised; from 10 on nothing can be
  // bought, whatever the diamonds.
  const bool affordable = !maxed && hub.Diamsus >= hub.HowMuchKick;
  KickButton->SetActive(affordable);
  KickButtongris->SetActive(!affordable);
  // The answer to a refused tap stands where the price (or "MAX") is, until it has been read
  // or the kick can be bought after all.
  const bool answering = needLeft_ > 0 && !affordable && NeedText.WasSet();
  if (NeedText.WasSet()) NeedText->SetActive(answering);
  if (Maxgris.WasSet()) Maxgris->SetActive(!answering);
  const bd::Rgba tint = affordable ? brightColor : greyColor;
  // One loop serves both parts: text takes the button's tint, while an image has its own colour
  // when affordable and shares the grey otherwise.
  for (bd::ObjectRef* part : {&KickPrice, &PriceIcon}) {
    if (!part->WasSet()) continue;
    bd::SceneObject& o = **part;
    o.SetActive(!maxed && !answering);
    if (auto* label = o.TryGet<bd::Label>()) label->color = tint;
    if (auto* image = o.TryGet<bd::Image>()) image->color = affordable ? iconColor : greyColor;
  }
}

void MenuShop::HideReveal() {
  // Also ends a reveal that is still running when the shop closes, so Frame has nothing left to
  // count.
  revealLeft_ = 0;
  if (RevealFrame.WasSet()) RevealFrame->SetActive(false);
  if (RevealText.WasSet()) RevealText->SetActive(false);
}

}  // namespace game
