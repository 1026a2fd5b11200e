#pragma once

#include <string>
#include <vector>

#include "platform/scene/ClassBuilder.h"
#include "platform/scene/ObjectRef.h"

namespace game {

/// Shows `show` exactly while `target` is active in the hierarchy and none of `unless` is, so a
/// piece of UI kept in a file of its own can follow a screen of another file (the menu banner
/// follows the menu, the reward bar the end screen). Checked at start and every frame.
class ShowWith : public bd::Behaviour {
  BD_COMPONENT(ShowWith)

 public:
  void Started() override;
  void Frame() override;

  bd::ObjectRef target;
  std::vector<bd::ObjectRef> unless;
  bd::ObjectRef show;

 private:
  void Sync();
};

/// The end screen's pull to the next reward: a bar of the diamond balance against the nearer of
/// the next kick level's price and a skin's (5000, while a skin is left to buy), with a caption
/// saying what it is and how far, or that it can be bought now. Reads the hub ("GameStatus") every frame, so the bar
/// fills as the earned diamonds are committed.
class RewardBar : public bd::Behaviour {
  BD_COMPONENT(RewardBar)

 public:
  void Frame() override;

  /// The object with the Slider, and the caption's label.
  bd::ObjectRef bar;
  bd::ObjectRef caption;

  /// What the bar shows, for the driver and tests.
  int price = 0;
  int balance = 0;
};

}  // namespace game
