#pragma once

#include <array>
#include <vector>

#include "platform/math/Rgba.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/ObjectRef.h"

namespace game {

/// The start menu's own logic, on the menu's root; the menu's machine does the wiring by name.
///
/// - The kick button: every frame, the bright `KickButton` shows when the next kick level can be
///   bought (the same test `SaveKicklvl` makes), else the greyed `KickButtongris`; the price
///   (`KickPrice`, with its diamond `PriceIcon`) is bright or grey with it, and hidden at the top level,
///   where the greyed button reads "MAX".
/// - A tap on the kick that buys nothing answers all the same: the flow calls `KickTapped` before
///   the purchase and `KickAnswered` after it. A level bought pops the panel (`KickPanel`'s
///   "pop"); a tap refused shakes the greyed button ("shake") and shows `NeedText` in place of
///   the price for `needSeconds`: "NEED n", n the diamonds still missing, or "MAX" at the top
///   level (in place of `Maxgris` meanwhile).
/// - The shop: `RevealNewSkin`, after a purchase, frames the card of the skin just won
///   (`RevealFrame`, with the `RevealText` banner) for `revealSeconds`; `AllOwned` shows when
///   neither buy button does. `CloseShop` hides the shop, or reloads the scene when the chosen
///   skin is not the one the runner wears (its model is chosen at level start).
class MenuShop : public bd::Behaviour {
  BD_COMPONENT(MenuShop)

 public:
  void Started() override;
  void Frame() override;

  void RevealNewSkin();
  void CloseShop();
  void KickTapped();
  void KickAnswered();

  bd::ObjectRef KickButton, KickButtongris, KickPrice, PriceIcon;
  bd::ObjectRef KickPanel, NeedText, Maxgris;
  float needSeconds = 1.5f;
  bd::ObjectRef Shop, BuyButton, CantBuyButton, AllOwned, RevealFrame, RevealText, Runner;
  /// The nine cards in skin-number order (skin 1 first).
  std::vector<bd::ObjectRef> Cards;
  float revealSeconds = 1.5f;
  bd::Rgba brightColor = bd::Rgba::White();
  bd::Rgba greyColor = bd::Rgba::FromBytes(150, 150, 150, 255);
  bd::Rgba iconColor = bd::Rgba::FromBytes(90, 220, 255, 255);  ///< the price's diamond, when affordable

 private:
  std::array<int, 10> Owned() const;
  void ShowKick();
  void HideReveal();

  std::array<int, 10> known_{};
  float revealLeft_ = 0;
  int levelBefore_ = 0;
  float needLeft_ = 0;
};

}  // namespace game
