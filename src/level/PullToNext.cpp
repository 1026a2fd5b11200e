/*
 * Two independent pieces of polled UI logic. One derives a wanted visibility from other objects'
 * active state and applies it on a mismatch. The other reads the balance and prices from the hub,
 * settles on a single goal, and writes the matching price and sentence to a slider and a label.
 * Everything is recomputed on every call, so a change elsewhere shows without any notification.
 */
#include "level/PullToNext.h"

#include <algorithm>
#include <string>

#include "platform/scene/Scene.h"
#include "platform/text/Label.h"
#include "platform/ui/Slider.h"
#include "progress/GameStatus.h"

namespace game {

const bd::ClassInfo& ShowWith::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<ShowWith>("ShowWith")
                                        .Field("target", &ShowWith::target)
                                        .Field("unless", &ShowWith::unless)
                                        .Field("show", &ShowWith::show)
                                        .Build();
  return info;
}

void ShowWith::Started() { Sync(); }
void ShowWith::Frame() { Sync(); }

// An unset `target` counts as inactive and so hides `show`, while unset entries in `unless` are
// skipped.
void ShowWith::Sync() {
  bool on = target && target->ActiveInHierarchy();
  for (const bd::ObjectRef& u : unless) {
    if (u && u->ActiveInHierarchy()) on = false;
  }
  // Compares the object's own flag, not its state in the hierarchy: under an inactive parent the
  // latter stays false, and the call would be repeated every frame.
  if (show && show->activeSelf() != on) show->SetActive(on);
}

const bd::ClassInfo& RewardBar::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<RewardBar>("RewardBar")
                                        .Field("bar", &RewardBar::bar)
                                        .Field("caption", &RewardBar::caption)
                                        .ReadOnly("price", &RewardBar::price)
                                        .ReadOnly("balance", &RewardBar::balance)
                                        .Build();
  return info;
}

namespace {

bool AllSkinsOwned(const GameStatus& hub) {
  return hub.FLICax && hub.VOLax && hub.OLEax && hub.SUITax && hub.PRISONax && hub.BOXax && hub.FLOXax &&
         hub.SURPRISEax;
}

// Puts a comma wherever the digits left are a multiple of three: 1234567 gets one with 6 left and
// one with 3 left, giving 1,234,567. The value is widened before negation because the lowest int
// has no positive int counterpart.
std::string Thousands(int v) {
  const std::string digits = std::to_string(v < 0 ? -int64_t(v) : int64_t(v));
  std::string out = v < 0 ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

void RewardBar::Frame() {
  bd::SceneObject* hubObject = scene().FindPath(std::string_view("GameStatus"), false);
  const GameStatus* hub = hubObject ? hubObject->TryGet<GameStatus>() : nullptr;
  if (!hub) return;
  balance = hub->Diamsus;
  // The rewards still to buy: the next kick level and, while one is left, a skin.
  const bool kickLeft = hub->Kicklvl < 10 && hub->HowMuchKick > 0;
  // A price of zero or less rules a reward out just as owning it does, so `price` is positive in
  // every branch below but the last.
  const bool skinLeft = !AllSkinsOwned(*hub) && hub->HowMuch > 0;
  const std::string kickName = "KICK LVL " + std::to_string(hub->Kicklvl + 1);
  std::string text;
  // Affordable rewards come first, the skin ahead of the kick; otherwise the cheaper one is the
  // goal, a tie going to the kick. With a kick at 500 and a skin at 5000, a balance of 300 shows
  // the kick as 300 / 500, and 6000 offers the skin.
  if (skinLeft && balance >= hub->HowMuch) {
    price = hub->HowMuch;
    text = "A NEW SKIN IS YOURS TO BUY!";
  } else if (kickLeft && balance >= hub->HowMuchKick) {
    price = hub->HowMuchKick;
    text = kickName + " IS YOURS TO BUY!";
  } else if (kickLeft && (!skinLeft || hub->HowMuchKick <= hub->HowMuch)) {
    // The nearer goal pulls harder: the first kick levels cost far less than a skin.
    price = hub->HowMuchKick;
    text = kickName + "  " + Thousands(balance) + " / " + Thousands(price);
  } else if (skinLeft) {
    price = hub->HowMuch;
    text = "NEXT SKIN  " + Thousands(balance) + " / " + Thousands(price);
  } else {
    price = 0;
    text = "EVERYTHING OWNED!";
  }
  if (bar) {
    if (bd::Slider* s = bar->TryGet<bd::Slider>()) {
      // The upper end is at least 1 so the range never collapses; with nothing left to buy, the
      // value 1 then fills the bar.
      s->SetRange(0, float(std::max(price, 1)));
      s->SetValue(price > 0 ? float(std::min(balance, price)) : 1.0f);
    }
  }
  if (caption) {
    if (bd::Label* l = caption->TryGet<bd::Label>()) l->text = text;
  }
}

}  // namespace game
