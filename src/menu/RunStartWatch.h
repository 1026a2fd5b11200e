#pragma once

#include <string>
#include <vector>

#include "platform/scene/ClassBuilder.h"
#include "platform/scene/ObjectRef.h"

namespace game {

/// The menu's extras: once `runner` has moved forward from where it stood at the start, the run
/// has begun; it hides the `hide` objects for good and stores `key` = 1. Before that, the
/// `underCover` objects step aside while `cover` (a panel drawn beneath them, the shop) is up.
class RunStartWatch : public bd::Behaviour {
  BD_COMPONENT(RunStartWatch)

 public:
  void Started() override;
  void Frame() override;

  bd::ObjectRef runner;
  std::vector<bd::ObjectRef> hide;
  std::string key = "FirstRunStarted";
  bd::ObjectRef cover;
  std::vector<bd::ObjectRef> underCover;

 private:
  float startZ_ = 0;
  bool done_ = false;
};

}  // namespace game
